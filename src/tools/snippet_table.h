#pragma once
// The code snippets of the snippet window: twelve tabs of Lua Player calls and Lua control
// structures, each entry with the caption the window shows and the text it inserts.
#include <QString>
#include <span>
#include <vector>

namespace tools {

struct SnippetTab {
    const char *caption;
    bool list;                // a drop-down list page, else a page of option buttons
    int rightColumnTwips;     // left of the second option column; 0 for one column
    const char *frameName;    // list pages: the captioned frame and its list
    const char *frameCaption;
    const char *listName;
};

struct SnippetEntry {
    int tab;
    int column;         // 0 left, 1 right (option pages)
    const char *name;   // the option button's name; null for list entries
    const char *caption;
    const char *text;   // what "Insertar" writes, null when it is the caption; breaks are CR LF

    QString captionText() const;
    QString insertedText() const;
};

std::span<const SnippetTab> snippetTabs();
std::span<const SnippetEntry> snippetEntries();
// The entries of one tab in page order.
std::vector<const SnippetEntry *> entriesOfTab(int tab);
// The list entry of tab whose caption equals listText exactly, or null.
const SnippetEntry *findListEntry(int tab, const QString &listText);

} // namespace tools
