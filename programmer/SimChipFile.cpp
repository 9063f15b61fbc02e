#include "programmer/SimChipFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "image/ImageDocument.h"

namespace {

// What went wrong in an open or a save, in a few words.
std::string CauseOf(const CException* e)
{
    if (const auto* fe = dynamic_cast<const CFileException*>(e)) {
        if (fe->m_cause == CFileException::invalidFile && fe->m_lOsError != EISDIR)
            return "not a regular file";
        if (fe->m_lOsError != 0)
            return std::strerror(fe->m_lOsError);
    }
    if (const auto* ae = dynamic_cast<const CArchiveException*>(e); ae && ae->m_cause == CArchiveException::endOfFile)
        return "the file ends too soon";
    return "an error of unknown cause";
}

// The chip's file, opened and saved as an image is; rejected lines are told
// in the simulator's voice, and what made a save fail is handed back for the
// simulator to tell.
class CChipFileDocument : public CImageDocument {
public:
    std::string m_path;
    std::string m_saveCause;

    void ReportSaveLoadException(LPCTSTR path, CException* e, BOOL saving, UINT prompt) override
    {
        if (saving)
            m_saveCause = CauseOf(e);
        else
            CImageDocument::ReportSaveLoadException(path, e, saving, prompt);
    }

protected:
    void OnRejectedLines(std::uint64_t count) override
    {
        std::fprintf(stderr, "norvik sim: chip file %s: %llu lines were not valid HEX records and were skipped\n",
                     m_path.c_str(), static_cast<unsigned long long>(count));
    }
};

} // namespace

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

    CChipFileDocument doc;
    doc.m_path = path;
    if (!doc.OnOpenDocument(path.c_str())) {
        cause = "the file could not be read as a chip image (see the message above); repair it, "
                "or delete it to start with a blank chip";
        return false;
    }
    if (doc.m_bProgramLoaded)
        std::copy(std::begin(doc.m_wProgram), std::end(doc.m_wProgram), memory.program.begin());
    if (doc.m_bDataLoaded)
        std::transform(std::begin(doc.m_wData), std::end(doc.m_wData), memory.data.begin(),
                       [](WORD w) { return BYTE(w & 0xFF); });
    if (doc.m_bIdLoaded)
        std::copy(std::begin(doc.m_wId), std::end(doc.m_wId), memory.id.begin());
    if (doc.m_bConfigLoaded)
        memory.config = doc.m_wConfig;
    return true;
}

bool CSimChipFile::Save(const std::string& path, const SChipMemory& memory, std::string& cause)
{
    CChipFileDocument doc;
    doc.m_path = path;
    std::copy(memory.program.begin(), memory.program.end(), doc.m_wProgram);
    std::copy(memory.data.begin(), memory.data.end(), doc.m_wData);
    std::copy(memory.id.begin(), memory.id.end(), doc.m_wId);
    doc.m_wConfig = memory.config;
    if (doc.OnSaveDocument(path.c_str()))
        return true;
    cause = doc.m_saveCause;
    return false;
}
