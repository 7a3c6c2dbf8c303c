// A list replay waits for the game's frames for as long as the game runs none (a map
// load, a video restart, a hang), since what it would send meanwhile is lost: so the
// player is told when the wait gets long, and can stop the list with Ctrl+C. Every
// time without a frame counts: a map load, a hang, a modal loop of the game's.
#include "lists/ListReplayWatch.h"

#include "console/ConsoleTexts.h"
#include "lists/GameFramePace.h"
#include "lists/ListStopFlag.h"

// Five seconds: longer than a frame of any running game and than a short video
// restart; the time after which Windows itself calls a window not responding.
static const unsigned long SilentGameNoticeMs = 5000;

static bool noticeGiven = false;

void StopListReplay()
{
    RaiseListStopFlag();
}

void BeginListReplay()
{
    LowerListStopFlag();
    noticeGiven = false;
    PrepareGameFramePace();
}

bool ListReplayStopped()
{
    return ListStopFlagRaised();
}

// A wait is polled from its start, so a time below the limit means a new wait: the
// notice may be given again if that one gets long too.
bool KeepWaitingForGame(unsigned long silentMs)
{
    if (silentMs < SilentGameNoticeMs) {
        noticeGiven = false;
    } else if (!noticeGiven && !ListReplayStopped()) {
        noticeGiven = true;
        PrintWaitingForGame();
    }
    return !ListReplayStopped();
}
