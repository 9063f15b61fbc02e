#pragma once
// Helpers for the tests of saving: a one-line text document and a count of
// a directory's entries.

#include <filesystem>
#include <string>

#include "framework/CArchive.h"
#include "framework/CDocument.h"

// A document whose contents are one text line.
class TextDoc : public CDocument {
public:
    std::string text;
    int deletes = 0;
    void DeleteContents() override
    {
        text.clear();
        ++deletes;
    }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsLoading()) {
            CString line;
            while (ar.ReadString(line))
                text += line.str();
        } else {
            ar.WriteString(text.c_str());
        }
    }
};

// Every entry of a directory, hidden ones and names that are not UTF-8 included.
inline int CountEntries(const std::string& dir)
{
    const std::filesystem::path path(dir);
    return int(std::distance(std::filesystem::directory_iterator(path), std::filesystem::directory_iterator()));
}

