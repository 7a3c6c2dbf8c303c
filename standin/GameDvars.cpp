// The stand-in game's console commands, run on its main thread: a few dvars that a
// typed or listed line changes, a map load that stalls the frames, a message box and
// a move loop that answer messages but run no frames, and quit.
#include "GameDvars.h"

#include "FrameLoop.h"
#include "GameLog.h"
#include "GameOutput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

struct Dvar {
    const char* name;
    char value[64];
};

static Dvar dvars[] = {
    {"g_speed", "190"}, {"g_gravity", "800"}, {"cg_fov", "65"},
    {"name", "Player"}, {"sv_hostname", "Stand-in"},
};

static unsigned mapLoadMs = 0;
static unsigned videoRestartMs = 0;
static bool quitRequested = false;

void SetMapLoadMs(unsigned ms)
{
    mapLoadMs = ms;
}

void SetVideoRestartMs(unsigned ms)
{
    videoRestartMs = ms;
}

bool QuitRequested()
{
    return quitRequested;
}

static Dvar* FindDvar(const char* name)
{
    for (Dvar& dvar : dvars) {
        if (std::strcmp(dvar.name, name) == 0)
            return &dvar;
    }
    return nullptr;
}

void RunConsoleText(const char* text)
{
    char line[512];
    std::snprintf(line, sizeof line, "%s", text);
    const char* separators = " \t\r\n";
    char* context = nullptr;
    char* name = strtok_s(line, separators, &context);
    if (name == nullptr)
        return;
    char* value = strtok_s(nullptr, "\r\n", &context);
    while (value != nullptr && (*value == ' ' || *value == '\t'))
        ++value;

    if (std::strcmp(name, "quit") == 0) {
        Say("quit");
        quitRequested = true;
        return;
    }
    if (std::strcmp(name, "crash") == 0) {
        // As a game's bug ends it: an access violation on its main thread that no
        // handler of the game catches.
        Say("crash");
        LogEvent("crash");
        *static_cast<volatile int*>(nullptr) = 0;
    }
    if (std::strcmp(name, "map") == 0) {
        Say("loading map %s", value != nullptr ? value : "");
        LogEvent("map load started");
        HoldMainThread(mapLoadMs);
        LogEvent("map loaded");
        return;
    }
    if (std::strcmp(name, "vid_restart") == 0) {
        LogEvent("video restart started");
        RestartGameWindow(videoRestartMs);
        LogEvent("video restarted");
        return;
    }
    if (std::strcmp(name, "messagebox") == 0 || std::strcmp(name, "modal") == 0) {
        const bool box = name[1] == 'e';
        const unsigned ms = value != nullptr ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : 0;
        const unsigned started = GameClockMs();
        LogEvent(box ? "message box shown" : "move loop started");
        if (box)
            ShowMessageBox(ms);
        else
            RunMoveLoop(ms);
        char ended[64];
        std::snprintf(ended, sizeof ended, "%s ms=%u", box ? "message box closed" : "move loop ended",
                      GameClockMs() - started);
        LogEvent(ended);
        return;
    }
    Dvar* dvar = FindDvar(name);
    if (dvar == nullptr) {
        SayError("Unknown command \"%s\"", name);
    } else if (value == nullptr || *value == '\0') {
        Say("\"%s\" is \"%s\"", dvar->name, dvar->value);
    } else {
        std::snprintf(dvar->value, sizeof dvar->value, "%s", value);
        Say("%s changed to %s", dvar->name, dvar->value);
    }
}
