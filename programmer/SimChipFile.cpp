#include "programmer/SimChipFile.h"

#include <filesystem>
#include <system_error>

#include "image/NorvikDoc.h"

bool CSimChipFile::Load(const std::string& path, SChipMemory& memory, std::string& cause)
{
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (ec) {
        cause = "cannot look up the file (" + ec.message() + "); check the path and its permissions";
        return false;
    }
    if (!exists)
        return true;  // a new, blank chip; the file appears at the first save

    CNorvikDoc doc;
    if (!doc.OnOpenDocument(path.c_str())) {
        cause = "the file could not be read as a chip image (see the message above); repair it, "
                "or delete it to start with a blank chip";
        return false;
    }
    if (doc.m_bProgramLoaded)
        for (size_t i = 0; i < memory.program.size(); ++i)
            memory.program[i] = doc.m_wProgram[i];
    if (doc.m_bDataLoaded)
        for (size_t i = 0; i < memory.data.size(); ++i)
            memory.data[i] = BYTE(doc.m_wData[i] & 0xFF);
    if (doc.m_bIdLoaded)
        for (size_t i = 0; i < memory.id.size(); ++i)
            memory.id[i] = doc.m_wId[i];
    if (doc.m_bConfigLoaded)
        memory.config = doc.m_wConfig;
    return true;
}

bool CSimChipFile::Save(const std::string& path, const SChipMemory& memory)
{
    CNorvikDoc doc;
    doc.OnNewDocument();
    for (size_t i = 0; i < memory.program.size(); ++i)
        doc.m_wProgram[i] = memory.program[i];
    for (size_t i = 0; i < memory.data.size(); ++i)
        doc.m_wData[i] = memory.data[i];
    for (size_t i = 0; i < memory.id.size(); ++i)
        doc.m_wId[i] = memory.id[i];
    doc.m_wConfig = memory.config;
    doc.m_bProgramLoaded = doc.m_bDataLoaded = doc.m_bIdLoaded = doc.m_bConfigLoaded = TRUE;
    return doc.OnSaveDocument(path.c_str()) != FALSE;
}
