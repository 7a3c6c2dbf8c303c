# Read by ctest as it loads the tests (TEST_INCLUDE_FILES): one test for each GoogleTest
# suite of TEST_PROGRAM, named after the suite, which runs the suite's cases. A test for
# each case would carry the case's long name (and a parameter's text) into every line
# that ctest prints; a suite's name keeps those lines short, and a failing case still
# names itself in the test's output.
execute_process(COMMAND "${TEST_PROGRAM}" --gtest_list_tests
    OUTPUT_VARIABLE listing RESULT_VARIABLE listed TIMEOUT 60)
if(NOT listed EQUAL 0)
    # Not built, or it cannot start: one test that says so by failing.
    add_test(core_tests_not_listed "${TEST_PROGRAM}" --gtest_list_tests)
    return()
endif()
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
    # A suite's line is "Suite." or "Instance/Suite.", then "  # TypeParam = ..." maybe.
    if(line MATCHES "^([^ #][^ ]*)\\.")
        set(suite "${CMAKE_MATCH_1}")
        add_test("${suite}" "${TEST_PROGRAM}" "--gtest_filter=${suite}.*")
        set_tests_properties("${suite}" PROPERTIES TIMEOUT 300
            ENVIRONMENT "TMPDIR=${TEST_TMPDIR}")
    endif()
endforeach()
