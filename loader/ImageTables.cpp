// Reads what a program's or a DLL's file says of itself, from the file on disk and
// never by loading it (loading would run a stranger's code): the DLL names in its
// import and delay-import tables, and its version resource's strings.
//
// The rules, as the PE format has them:
// - Every offset, size and count comes from a file that may be cut short, broken or
//   made to mislead, so each is checked against the file's size before it is used; all
//   sums are taken in 64 bits. A file that does not hold together is reported as such.
// - Only the bytes the headers and tables need are read, where they lie, never the whole
//   file; a read that fails is reported as a file that cannot be read.
// - A table's address is an RVA; it is found in the file through the section whose
//   raw bytes hold it, or in the headers. Bytes a section has only in memory (beyond
//   its raw size) hold no names.
// - The import table ends at the first descriptor whose name or address table is 0,
//   whatever its other fields hold, as Wine's loader ends it: a game it runs is never
//   called broken for what lies there. The delay-import table ends at one with no
//   name, or at the end of its directory. Old delay-import descriptors (attribute bit 0
//   clear) hold addresses, not RVAs: the image base is taken off.
// - The version resource is the first language of the first RT_VERSION resource; its
//   blocks are 32-bit aligned from its start and nest at most four deep.
#include "Loader.h"
#include "shared/DropInFiles.h"

#include <cstdint>
#include <vector>

// More than any real program has; a table longer than this does not end.
static const unsigned MostImportedDlls = 4096;
static const unsigned LongestDllName = 260;
static const std::uint64_t LargestVersionResource = 64 * 1024;
// The file is read where a table lies, a window of this size at a time, never whole: a
// program file may carry gigabytes of data behind its small headers and tables.
static const std::uint64_t WindowBytes = 64 * 1024;

struct ImageFile {
    HANDLE file;
    std::uint64_t size;
    // The bytes of the file from windowStart on, as last read; readError is the
    // system's error of the first read that failed (the file then tells nothing more).
    mutable std::vector<unsigned char> window;
    mutable std::uint64_t windowStart;
    mutable DWORD readError;
    std::uint64_t sectionTable;
    unsigned sectionCount;
    std::uint64_t directoryTable;
    unsigned directoryCount;
    std::uint32_t imageBase;
    std::uint32_t headersSize;
};

// A byte of the file at an offset already checked against its size; 0 once a read
// has failed.
static std::uint32_t ByteAt(const ImageFile& image, std::uint64_t at)
{
    if (at < image.windowStart || at - image.windowStart >= image.window.size()) {
        if (image.readError != 0)
            return 0;
        const std::uint64_t start = at - at % WindowBytes;
        const std::uint64_t left = image.size - start;
        image.window.resize(static_cast<size_t>(left < WindowBytes ? left : WindowBytes));
        image.windowStart = start;
        LARGE_INTEGER position;
        position.QuadPart = static_cast<LONGLONG>(start);
        DWORD got = 0;
        if (!SetFilePointerEx(image.file, position, nullptr, FILE_BEGIN) ||
            !ReadFile(image.file, image.window.data(), static_cast<DWORD>(image.window.size()),
                      &got, nullptr) ||
            got != image.window.size()) {
            image.readError = GetLastError() != 0 ? GetLastError() : ERROR_HANDLE_EOF;
            image.window.clear();
            return 0;
        }
    }
    return image.window[static_cast<size_t>(at - image.windowStart)];
}

static std::uint32_t WordAt(const ImageFile& image, std::uint64_t at)
{
    return ByteAt(image, at) | ByteAt(image, at + 1) << 8;
}

static bool Read16(const ImageFile& image, std::uint64_t at, std::uint32_t* value)
{
    if (at + 2 > image.size)
        return false;
    *value = WordAt(image, at);
    return true;
}

static bool Read32(const ImageFile& image, std::uint64_t at, std::uint32_t* value)
{
    if (at + 4 > image.size)
        return false;
    *value = WordAt(image, at) | WordAt(image, at + 2) << 16;
    return true;
}

// Two bytes of the version resource's own copy as a little-endian number.
static std::uint32_t WordAt(const std::vector<unsigned char>& bytes, std::uint64_t at)
{
    return static_cast<std::uint32_t>(bytes[static_cast<size_t>(at)]) |
           static_cast<std::uint32_t>(bytes[static_cast<size_t>(at + 1)]) << 8;
}

// The file opened for reading and its size, or false with the system's error.
static bool OpenImageFile(const wchar_t* path, ImageFile* image, DWORD* error)
{
    image->file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (image->file == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        return false;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(image->file, &size)) {
        *error = GetLastError();
        CloseHandle(image->file);
        return false;
    }
    image->size = static_cast<std::uint64_t>(size.QuadPart);
    return true;
}

// What the headers say of a file: no PE image at all, one whose headers are cut
// short, or one whose machine, kind and layout are read (the layout for PE32 only).
enum ImageKind { NotPeImage, BrokenHeaders, PeImage };

static ImageKind ReadImageLayout(ImageFile* image, std::uint32_t* machine, std::uint32_t* magic,
                                 std::uint32_t* characteristics)
{
    std::uint32_t peOffset = 0, signature = 0, sections = 0, optionalSize = 0, rvaCount = 0;
    if (image->size < 0x40 || ByteAt(*image, 0) != 'M' || ByteAt(*image, 1) != 'Z' ||
        !Read32(*image, 0x3C, &peOffset) || !Read32(*image, peOffset, &signature) ||
        signature != 0x00004550 || !Read16(*image, peOffset + 4ull, machine) ||
        !Read16(*image, peOffset + 6ull, &sections) ||
        !Read16(*image, peOffset + 20ull, &optionalSize) ||
        !Read16(*image, peOffset + 22ull, characteristics) ||
        !Read16(*image, peOffset + 24ull, magic))
        return NotPeImage;
    if (*magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC)
        return PeImage;
    const std::uint64_t optional = peOffset + 24ull;
    if (optionalSize < 96 || optional + optionalSize > image->size ||
        !Read32(*image, optional + 28, &image->imageBase) ||
        !Read32(*image, optional + 60, &image->headersSize) ||
        !Read32(*image, optional + 92, &rvaCount))
        return BrokenHeaders;
    image->directoryTable = optional + 96;
    image->directoryCount = rvaCount < 16 ? rvaCount : 16;
    if (image->directoryCount > (optionalSize - 96u) / 8)
        image->directoryCount = (optionalSize - 96u) / 8;
    image->sectionTable = optional + optionalSize;
    image->sectionCount = sections;
    if (image->sectionTable + 40ull * sections > image->size)
        return BrokenHeaders;
    return PeImage;
}

static int ReportUnreadable(const wchar_t* path, DWORD error)
{
    PrintError(L"error: cannot read the game %ls (error %lu)", path, error);
    return ExitNotAProgramFile;
}

// The headers of a 32-bit x86 program; a message and the exit code when the file is
// something else.
static int ReadProgramHeaders(const wchar_t* path, ImageFile* image)
{
    std::uint32_t machine = 0, magic = 0, characteristics = 0;
    const ImageKind kind = ReadImageLayout(image, &machine, &magic, &characteristics);
    if (image->readError != 0)
        return ReportUnreadable(path, image->readError);
    if (kind == NotPeImage) {
        PrintError(L"error: %ls is not a Windows program", path);
        return ExitNotAProgramFile;
    }
    // A DLL of any machine is no game; a 32-bit machine with another optional header
    // is a broken file, not a 64-bit one.
    if ((characteristics & IMAGE_FILE_DLL) != 0 ||
        (characteristics & IMAGE_FILE_EXECUTABLE_IMAGE) == 0) {
        PrintError(L"error: %ls is a DLL, not a program", path);
        return ExitNotAProgramFile;
    }
    if (machine != IMAGE_FILE_MACHINE_I386) {
        PrintError(L"error: %ls is not a 32-bit game (machine 0x%04x)", path, machine);
        return ExitNot32BitGame;
    }
    if (magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        PrintError(L"error: %ls is a broken program file (its optional header is not a 32-bit"
                   L" program's)",
                   path);
        return ExitNotAProgramFile;
    }
    if (kind == BrokenHeaders) {
        PrintError(L"error: %ls is a broken program file (its headers are cut short)", path);
        return ExitNotAProgramFile;
    }
    return ExitLoaded;
}

// Where the RVA's bytes lie in the file and how many follow it there; false when the
// file holds none.
static bool FindRva(const ImageFile& image, std::uint32_t rva, std::uint64_t* at,
                    std::uint64_t* available)
{
    const std::uint64_t size = image.size;
    if (rva < image.headersSize && rva < size) {
        *at = rva;
        *available = (image.headersSize < size ? image.headersSize : size) - rva;
        return true;
    }
    for (unsigned i = 0; i < image.sectionCount; ++i) {
        const std::uint64_t header = image.sectionTable + 40ull * i;
        std::uint32_t address = 0, rawSize = 0, rawStart = 0;
        Read32(image, header + 12, &address);
        Read32(image, header + 16, &rawSize);
        Read32(image, header + 20, &rawStart);
        if (rva < address || rva - address >= rawSize)
            continue;
        const std::uint64_t start = static_cast<std::uint64_t>(rawStart) + (rva - address);
        const std::uint64_t end = static_cast<std::uint64_t>(rawStart) + rawSize;
        if (start >= size)
            return false;
        *at = start;
        *available = (end < size ? end : size) - start;
        return true;
    }
    return false;
}

// The file offset of `length` bytes at the RVA, all in the file.
static bool FindRvaBytes(const ImageFile& image, std::uint32_t rva, std::uint64_t length,
                         std::uint64_t* at)
{
    std::uint64_t available = 0;
    return FindRva(image, rva, at, &available) && length <= available;
}

// A DLL name at the RVA, ASCII lower-cased; false unless it ends within its section
// and the limit.
static bool ReadDllName(const ImageFile& image, std::uint32_t rva, std::wstring* name)
{
    std::uint64_t at = 0, available = 0;
    if (!FindRva(image, rva, &at, &available))
        return false;
    name->clear();
    for (std::uint64_t i = 0; i < available && i < LongestDllName; ++i) {
        const std::uint32_t c = ByteAt(image, at + i);
        if (c == 0)
            return !name->empty();
        name->push_back(static_cast<wchar_t>(c >= 'A' && c <= 'Z' ? c + 32 : c));
    }
    return false;
}

static void ReadDirectory(const ImageFile& image, unsigned index, std::uint32_t* rva,
                          std::uint32_t* size)
{
    *rva = 0;
    *size = 0;
    if (index < image.directoryCount) {
        Read32(image, image.directoryTable + 8ull * index, rva);
        Read32(image, image.directoryTable + 8ull * index + 4, size);
    }
}

static bool ReadImportNames(const ImageFile& image, std::vector<std::wstring>* names)
{
    std::uint32_t table = 0, size = 0;
    ReadDirectory(image, IMAGE_DIRECTORY_ENTRY_IMPORT, &table, &size);
    if (table == 0)
        return true;
    for (unsigned i = 0; i < MostImportedDlls; ++i) {
        std::uint64_t at = 0;
        if (!FindRvaBytes(image, table + 20u * i, 20, &at))
            return false;
        std::uint32_t nameRva = 0, firstThunk = 0;
        Read32(image, at + 12, &nameRva);
        Read32(image, at + 16, &firstThunk);
        if (nameRva == 0 || firstThunk == 0)
            return true;
        std::wstring name;
        if (!ReadDllName(image, nameRva, &name))
            return false;
        names->push_back(name);
    }
    return false;
}

static bool ReadDelayImportNames(const ImageFile& image, std::vector<std::wstring>* names)
{
    std::uint32_t table = 0, size = 0;
    ReadDirectory(image, IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT, &table, &size);
    if (table == 0)
        return true;
    for (unsigned i = 0; i < MostImportedDlls; ++i) {
        if (size != 0 && 32ull * (i + 1) > size)
            return true;
        std::uint64_t at = 0;
        if (!FindRvaBytes(image, table + 32u * i, 32, &at))
            return false;
        std::uint32_t attributes = 0, nameRva = 0;
        Read32(image, at, &attributes);
        Read32(image, at + 4, &nameRva);
        if (nameRva == 0)
            return true;
        if ((attributes & 1) == 0) {
            if (nameRva < image.imageBase)
                return false;
            nameRva -= image.imageBase;
        }
        std::wstring name;
        if (!ReadDllName(image, nameRva, &name))
            return false;
        names->push_back(name);
    }
    return false;
}

// The tables of an open file; a read that fails on the way is reported as such, not
// taken for what the bytes would have said.
static int ReadImportsOfFile(const wchar_t* path, ImageFile* image,
                             std::vector<std::wstring>* imported,
                             std::vector<std::wstring>* delayLoaded)
{
    const int headers = ReadProgramHeaders(path, image);
    if (headers != ExitLoaded)
        return headers;
    const bool importsRead = ReadImportNames(*image, imported);
    if (image->readError != 0)
        return ReportUnreadable(path, image->readError);
    if (!importsRead) {
        PrintError(L"error: %ls is a broken program file (its import table does not hold"
                   L" together)",
                   path);
        return ExitNotAProgramFile;
    }
    const bool delayLoadsRead = ReadDelayImportNames(*image, delayLoaded);
    if (image->readError != 0)
        return ReportUnreadable(path, image->readError);
    if (!delayLoadsRead) {
        PrintError(L"error: %ls is a broken program file (its delay-import table does not"
                   L" hold together)",
                   path);
        return ExitNotAProgramFile;
    }
    return ExitLoaded;
}

int ReadProgramImports(const wchar_t* path, std::vector<std::wstring>* imported,
                       std::vector<std::wstring>* delayLoaded)
{
    ImageFile image = {};
    DWORD error = 0;
    if (!OpenImageFile(path, &image, &error))
        return ReportUnreadable(path, error);
    const int read = ReadImportsOfFile(path, &image, imported, delayLoaded);
    CloseHandle(image.file);
    return read;
}

// The resource directory entry of that id (or the first, for id 0) at the directory's
// offset from the resource section's start; its OffsetToData.
static bool FindResourceEntry(const ImageFile& image, std::uint32_t root, std::uint32_t offset,
                              std::uint32_t id, std::uint32_t* data)
{
    std::uint64_t at = 0;
    std::uint32_t named = 0, ids = 0;
    if (!FindRvaBytes(image, root + offset, 16, &at) || !Read16(image, at + 12, &named) ||
        !Read16(image, at + 14, &ids))
        return false;
    for (std::uint32_t i = 0; i < named + ids; ++i) {
        std::uint64_t entry = 0;
        std::uint32_t name = 0;
        if (!FindRvaBytes(image, root + offset + 16 + 8 * i, 8, &entry) ||
            !Read32(image, entry, &name))
            return false;
        if (id == 0 || name == id)
            return Read32(image, entry + 4, data);
    }
    return false;
}

// A block's parts: its key, its value's position and length in bytes, its children's
// start and its end, all offsets in the resource's bytes.
struct VersionBlock {
    std::wstring key;
    std::uint64_t value;
    std::uint64_t valueBytes;
    std::uint64_t children;
    std::uint64_t end;
};

static std::uint64_t Aligned(std::uint64_t at)
{
    return (at + 3) & ~3ull;
}

static bool ReadVersionBlock(const std::vector<unsigned char>& data, std::uint64_t at,
                             std::uint64_t limit, VersionBlock* block)
{
    if (at + 6 > limit)
        return false;
    const std::uint32_t length = WordAt(data, at);
    const std::uint32_t valueLength = WordAt(data, at + 2);
    const std::uint32_t type = WordAt(data, at + 4);
    if (length < 6 || at + length > limit)
        return false;
    block->end = at + length;
    block->key.clear();
    std::uint64_t p = at + 6;
    for (;; p += 2) {
        if (p + 2 > block->end)
            return false;
        const wchar_t c = static_cast<wchar_t>(WordAt(data, p));
        if (c == 0)
            break;
        block->key.push_back(c);
    }
    block->value = Aligned(p + 2);
    block->valueBytes = type == 1 ? 2ull * valueLength : valueLength;
    if (block->value > block->end || block->valueBytes > block->end - block->value)
        block->valueBytes = block->value > block->end ? 0 : block->end - block->value;
    block->children = Aligned(block->value + block->valueBytes);
    return true;
}

// The string of that key in the resource's StringFileInfo tables: root, then
// StringFileInfo, then a language's table, then its strings.
static bool FindVersionString(const std::vector<unsigned char>& data, std::uint64_t at,
                              std::uint64_t limit, int depth, const wchar_t* key,
                              std::wstring* value)
{
    while (at < limit) {
        VersionBlock block;
        if (!ReadVersionBlock(data, at, limit, &block))
            return false;
        if (depth == 3 && block.key == key) {
            value->clear();
            for (std::uint64_t p = block.value; p + 1 < block.value + block.valueBytes; p += 2) {
                const wchar_t c = static_cast<wchar_t>(WordAt(data, p));
                if (c == 0)
                    break;
                value->push_back(c);
            }
            return true;
        }
        const bool descend = depth == 0 || depth == 2 || (depth == 1 && block.key == L"StringFileInfo");
        if (depth < 3 && descend &&
            FindVersionString(data, block.children, block.end, depth + 1, key, value))
            return true;
        if (depth == 0)
            return false;
        at = Aligned(block.end);
    }
    return false;
}

// A string of an open file's version resource; empty when it has none.
static std::wstring ReadVersionStringOfFile(ImageFile* image, const wchar_t* key)
{
    std::uint32_t machine = 0, magic = 0, characteristics = 0;
    // Any 32-bit image will do, another program's DLL too: only its resource is read.
    if (ReadImageLayout(image, &machine, &magic, &characteristics) != PeImage ||
        magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC)
        return std::wstring();
    std::uint32_t root = 0, size = 0, level = 0, dataEntry = 0;
    ReadDirectory(*image, IMAGE_DIRECTORY_ENTRY_RESOURCE, &root, &size);
    // Type, name and language: the first two point at directories, the last at data.
    if (root == 0 ||
        !FindResourceEntry(*image, root, 0, 16 /* RT_VERSION */, &level) || (level & 0x80000000u) == 0 ||
        !FindResourceEntry(*image, root, level & 0x7FFFFFFFu, 0, &level) || (level & 0x80000000u) == 0 ||
        !FindResourceEntry(*image, root, level & 0x7FFFFFFFu, 0, &dataEntry) ||
        (dataEntry & 0x80000000u) != 0)
        return std::wstring();
    std::uint64_t at = 0;
    std::uint32_t dataRva = 0, dataSize = 0;
    if (!FindRvaBytes(*image, root + dataEntry, 16, &at) || !Read32(*image, at, &dataRva) ||
        !Read32(*image, at + 4, &dataSize) || dataSize > LargestVersionResource ||
        !FindRvaBytes(*image, dataRva, dataSize, &at))
        return std::wstring();
    std::vector<unsigned char> data(dataSize);
    for (std::uint32_t i = 0; i < dataSize; ++i)
        data[i] = static_cast<unsigned char>(ByteAt(*image, at + i));
    std::wstring value;
    if (image->readError != 0 || !FindVersionString(data, 0, data.size(), 0, key, &value))
        return std::wstring();
    return value;
}

std::wstring ReadVersionString(const wchar_t* path, const wchar_t* key)
{
    ImageFile image = {};
    DWORD error = 0;
    if (!OpenImageFile(path, &image, &error))
        return std::wstring();
    const std::wstring name = ReadVersionStringOfFile(&image, key);
    CloseHandle(image.file);
    return name;
}

bool ImportsDll(const wchar_t* path, const wchar_t* name)
{
    ImageFile image = {};
    DWORD error = 0;
    if (!OpenImageFile(path, &image, &error))
        return false;
    std::uint32_t machine = 0, magic = 0, characteristics = 0;
    std::vector<std::wstring> imported;
    const bool read = ReadImageLayout(&image, &machine, &magic, &characteristics) == PeImage &&
                      magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC &&
                      ReadImportNames(image, &imported) && image.readError == 0;
    CloseHandle(image.file);
    if (!read)
        return false;
    for (const std::wstring& held : imported)
        if (held == name)
            return true;
    return false;
}

bool IsOurFile(const wchar_t* path)
{
    return ReadVersionString(path, L"ProductName") == L"DvarConsole";
}

bool IsOurModule(const wchar_t* path)
{
    if (!IsOurFile(path))
        return false;
    const std::wstring built = ReadVersionString(path, L"OriginalFilename");
    return built == ModuleFileName || built == L"DvarConsole-ucrt.dll";
}
