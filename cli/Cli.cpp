#include "cli/Cli.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/Resource.h"
#include "image/ImageDump.h"
#include "image/NorvikDoc.h"

namespace {

using Args = std::vector<std::string>;

struct Command {
    const char* name;
    const char* synopsis;
    int (*run)(const Args& args);
};

int Usage(const char* message)
{
    std::fprintf(stderr, "norvik-cli: %s\nTry 'norvik-cli --help'.\n", message);
    return kExitUsage;
}

// Opens through the document's own open sequence, so the load warning and
// any file error reach stderr as the program would show them.
bool OpenImage(CNorvikDoc& doc, const std::string& path)
{
    return doc.OnOpenDocument(path.c_str()) != FALSE;
}

void PrintSection(const WORD* words, int count, UINT titleId)
{
    std::printf("%s\n%s\n", static_cast<LPCTSTR>(LoadResourceString(titleId)),
                static_cast<LPCTSTR>(LoadResourceString(IDS_DUMP_HEADER)));
    for (int i = 0; i < count; i += 8)
        std::printf("%s%s\n", static_cast<LPCTSTR>(DumpLineLabel(i)), static_cast<LPCTSTR>(DumpLineValues(words, i, count)));
}

int CmdDump(const Args& args)
{
    if (args.size() != 1)
        return Usage("dump takes one file: norvik-cli dump FILE.hex");
    CNorvikDoc doc;
    if (!OpenImage(doc, args[0]))
        return kExitFileError;
    PrintSection(doc.m_wProgram, 1024, IDS_PROGRAM_MEMORY);
    std::printf("\n");
    PrintSection(doc.m_wData, 64, IDS_EEPROM_MEMORY);
    std::printf("\n");
    PrintSection(doc.m_wId, 4, IDS_ID_WORDS);
    std::printf("\n");
    PrintSection(&doc.m_wConfig, 1, IDS_CONFIG_WORD);
    std::printf("loaded:%s%s%s%s\n", doc.m_bProgramLoaded ? " program" : "", doc.m_bDataLoaded ? " data" : "",
                doc.m_bIdLoaded ? " id" : "", doc.m_bConfigLoaded ? " config" : "");
    return kExitOk;
}

int CmdConvert(const Args& args)
{
    if (args.size() != 2)
        return Usage("convert takes two files: norvik-cli convert IN.hex OUT.hex");
    CNorvikDoc doc;
    if (!OpenImage(doc, args[0]))
        return kExitFileError;
    return doc.OnSaveDocument(args[1].c_str()) ? kExitOk : kExitFileError;
}

const Command kCommands[] = {
    {"dump", "dump FILE.hex                 print the image as a hex dump", CmdDump},
    {"convert", "convert IN.hex OUT.hex        open IN and save it in Norvik's layout", CmdConvert},
};

void PrintHelp()
{
    std::printf("Usage: norvik-cli COMMAND [ARGS]\n"
                "Programs PIC16C84-class microcontrollers from Intel HEX images.\n\nCommands:\n");
    for (const Command& c : kCommands)
        std::printf("  %s\n", c.synopsis);
    std::printf("\nOptions:\n"
                "  --help     show this text\n"
                "  --version  show the version\n"
                "\nExit status: 0 success, 1 a file could not be opened or saved, 2 usage error.\n");
}

} // namespace

int RunCli(int argc, char** argv)
{
    Args args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (args.empty())
        return Usage("no command given");
    const std::string name = args.front();
    args.erase(args.begin());
    if (name == "--help" || name == "-h" || name == "help") {
        PrintHelp();
        return kExitOk;
    }
    if (name == "--version") {
        std::printf("norvik %s\n", kNorvikVersion);
        return kExitOk;
    }
    for (const Command& c : kCommands)
        if (name == c.name)
            return c.run(args);
    return Usage(("unknown command '" + name + "'").c_str());
}
