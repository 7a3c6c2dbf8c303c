// A list's replay: its chunks, the waits for the game between them, the player's stop
// and the notice of a long wait.
#include "lists/ListReplay.h"

#include "console/ConsoleTexts.h"
#include "host/CommandEntry.h"
#include "lists/ListFileText.h"

#include <atomic>
#include <cstddef>
#include <cstring>

// Raised on any thread (the console's control handler has one of its own), seen on the
// worker's.
static std::atomic<bool> stopAsked{false};

// Five seconds: longer than a frame of any running game and than a short video
// restart; the time after which Windows itself calls a window not responding.
static const unsigned long SilentGameNoticeMs = 5000;
static bool noticeGiven = false;

void StopListReplay()
{
    stopAsked.store(true);
}

void BeginListReplay()
{
    stopAsked.store(false);
    noticeGiven = false;
    PrepareGameMessagePumpWait();
}

bool ListReplayStopped()
{
    if (TakeTypedBreakKeys())
        stopAsked.store(true);
    return stopAsked.load();
}

// A list replay waits for the game for as long as the game runs no frames (a map load,
// a video restart, a hang, a modal loop of the game's), since what it would send
// meanwhile is lost: so the player is told when the wait gets long, and can stop the
// list with Ctrl+C. A wait is polled from its start, so a time below the limit means a
// new wait: the notice may be given again if that one gets long too.
bool KeepWaitingForGame(unsigned long silentMs)
{
    const bool stopped = ListReplayStopped();
    if (silentMs < SilentGameNoticeMs) {
        noticeGiven = false;
    } else if (!noticeGiven && !stopped) {
        noticeGiven = true;
        PrintWaitingForGame();
    }
    return !stopped;
}

// An engine's command entry only appends the text to a command buffer of fixed size,
// which its main loop runs once a frame, and drops whatever does not fit; sent in one
// burst, a long list would lose its tail while the console reports it done. So a list
// is sent in chunks of at most ListBytesPerFrame, with a wait for the game's message
// pumps (WaitForGameMessagePumps) between two chunks. The smallest buffer assumed is
// the lineage's classic 16 KiB. Since the text sent just before a frame's wait and the
// text sent just after it can both still be in the buffer when the frame runs it, two
// chunks may meet there: 4 KiB leaves half the buffer for the game's own commands (its
// configs, binds and server texts). Each text is counted with one byte more, for the
// separator an engine keeps between two commands. The count runs on from one list to
// the next, so lists replayed back to back are paced as one. A list of 1,000 short
// lines (about 15 KB) is four chunks: a few frames.
//
// A chunk ends only at the end of a line that fits in one: an engine joins the pieces
// of a line that reach its buffer before a frame runs it, and runs a line's start alone
// if the frame comes first, so a wait between two pieces would make one command two.
// The pieces of a line are held until its end has been read; then the line goes at
// once if it fits in what is left of the chunk, and after the wait, at the start of a
// chunk, if not. A line longer than a chunk cannot reach the game in one frame without
// overflowing a buffer (a 20 KB line, or a whole file with CR-only line ends, is more
// than the lineage's 16 KiB): its pieces are paced like any others, each after a wait
// when it would not fit, and the game runs it as several commands, as it would run the
// tail of a line longer than a piece. Held whole, a line is never sent in part when the
// rest of it cannot be read (a read error, or a streamed file that changed): no engine
// command is ever a line's start, unless the line is longer than HeldLineLimit.
static const std::size_t ListBytesPerFrame = 4096;
static std::size_t bytesSinceFrame = 0;

// A line is held up to 64 KiB, four times the command buffer of the lineage's engines:
// one longer could never run whole in such a game anyway. Its pieces go once that much
// is held, and the rest of it as it is read.
static const std::size_t HeldLineLimit = 64 * 1024;

// The pieces of the current line not sent yet, each with its NUL; as a piece counts
// one byte more, their size is their count too. Room for one more piece past the limit.
static char heldPieces[HeldLineLimit + 512];
static std::size_t heldBytes = 0;
// The current line is longer than the limit and its start has gone: the rest goes as
// it is read.
static bool lineOpen = false;

// Before texts of that many counted bytes: the wait for the game's frame when they do
// not fit in what is left of the chunk. False when the player stopped the list there.
static bool MakeRoomInChunk(std::size_t bytes)
{
    if (bytesSinceFrame == 0 || bytesSinceFrame + bytes <= ListBytesPerFrame)
        return true;
    if (!WaitForGameMessagePumps())
        return false;
    bytesSinceFrame = 0;
    return true;
}

// One piece of a line longer than a chunk, after a wait if it does not fit.
static bool SendPacedPiece(const char* piece, std::size_t bytes)
{
    if (!MakeRoomInChunk(bytes))
        return false;
    SubmitCommandText(piece);
    bytesSinceFrame += bytes;
    return true;
}

// The held pieces: a line that fits in a chunk in one (room made for all of it first,
// so no piece waits), a longer one piece by piece. False when the player stopped the
// list at a wait: what was not sent is dropped.
static bool SendHeldPieces()
{
    bool sent = heldBytes > ListBytesPerFrame || MakeRoomInChunk(heldBytes);
    for (std::size_t at = 0; sent && at < heldBytes;) {
        const std::size_t bytes = std::strlen(heldPieces + at) + 1;
        sent = SendPacedPiece(heldPieces + at, bytes);
        at += bytes;
    }
    heldBytes = 0;
    return sent;
}

// False when the player stopped the list at a frame wait: the line's pieces not sent
// by then never are. *lineEnded tells that the piece ended its line.
static bool SubmitListPiece(const char* piece, bool* lineEnded)
{
    const std::size_t length = std::strlen(piece);
    *lineEnded = length > 0 && piece[length - 1] == '\n';
    bool sent = true;
    if (lineOpen) {
        sent = SendPacedPiece(piece, length + 1);
    } else {
        std::memcpy(heldPieces + heldBytes, piece, length + 1);
        heldBytes += length + 1;
        const bool overLimit = heldBytes > HeldLineLimit;
        if (*lineEnded || overLimit) {
            sent = SendHeldPieces();
            lineOpen = overLimit;
        }
    }
    if (*lineEnded || !sent)
        lineOpen = false;
    return sent;
}

// A last line without a line feed: sent once the file has ended, and dropped when
// the file could not be read to its end (the line's rest was never read). True when
// a line was sent; *stopped when the player stopped the list at one of its waits.
static bool EndListLine(bool fileEnded, bool* stopped)
{
    const bool pending = lineOpen || heldBytes > 0;
    bool sent = false;
    if (fileEnded && pending) {
        sent = SendHeldPieces();
        *stopped = !sent;
    }
    heldBytes = 0;
    lineOpen = false;
    return sent;
}

// The stop flag is lowered before the file is read, and the read looks at it, so a
// Ctrl+C pressed while a large file is read still stops the list.
void LoadCommandList(const char* path)
{
    BeginListReplay();
    ListFileReader reader;
    if (!OpenListFile(&reader, path))
        return;
    if (!CommandTextReachesGame()) {
        CloseListFile(&reader);
        PrintListNotSent(path);
        return;
    }
    bool readAsUtf8 = false;
    if (ListFileEncodingChosen(&reader, &readAsUtf8))
        PrintListEncodingChosen(path, readAsUtf8);

    char line[512];
    unsigned long linesSent = 0;
    bool stopped = false;
    bool lineEnded = false;
    while (!stopped && ReadListPiece(&reader, line, sizeof line)) {
        stopped = !SubmitListPiece(line, &lineEnded);
        if (!stopped && lineEnded)
            ++linesSent;
    }
    stopped = stopped || ListFileReadStopped(&reader);
    // A read error or a changed file is no end of the file: what followed was never
    // sent, nor the start of the line it came in.
    const bool whole = ListFileReadWhole(&reader);
    if (EndListLine(!stopped && whole, &stopped))
        ++linesSent;
    CloseListFile(&reader);
    if (stopped)
        PrintListStopped(path, linesSent);
    else if (!whole)
        PrintListNotReadWhole(path);
    else
        PrintListFinished(path);
}
