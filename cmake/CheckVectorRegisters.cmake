# Fails unless the module's AVX2 code keeps its 32-byte values in registers: no ymm
# load or store addresses the stack, and no function realigns the stack to 32 bytes.
# 32-bit Windows keeps the stack on 4 bytes only, so such a spill would need a
# realignment that GCC has got wrong for some versions. Also fails if the object holds
# no AVX2 code at all, so the check cannot pass for want of it.
# Usage: cmake -DOBJDUMP=... "-DOBJECTS=a.obj;b.obj" -DNAME=SignatureWalk -P this file
set(object)
foreach(candidate ${OBJECTS})
    if(candidate MATCHES "${NAME}\\.cpp\\.obj$")
        set(object "${candidate}")
    endif()
endforeach()
if(NOT object)
    message(FATAL_ERROR "no object of ${NAME} among ${OBJECTS}")
endif()
execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${object}"
    OUTPUT_VARIABLE code RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -d ${object} failed")
endif()

string(REPLACE "\n" ";" lines "${code}")
set(vector_lines 0)
set(faults)
foreach(line ${lines})
    if(line MATCHES "%ymm")
        math(EXPR vector_lines "${vector_lines} + 1")
        if(line MATCHES "\\(%e(sp|bp)")
            list(APPEND faults "a 32-byte value on the stack: ${line}")
        endif()
    endif()
    if(line MATCHES "and +\\$0xffffffe0,%esp")
        list(APPEND faults "the stack realigned to 32 bytes: ${line}")
    endif()
endforeach()
if(vector_lines EQUAL 0)
    list(APPEND faults "no AVX2 code in ${object}")
endif()
if(faults)
    string(REPLACE ";" "\n" faults "${faults}")
    message(FATAL_ERROR "${faults}")
endif()
message(STATUS "${vector_lines} instructions on 32-byte registers, none of them on the stack")
