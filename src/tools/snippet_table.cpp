/*
 * Holds the snippet window's content as two constant arrays, one of tabs and one of entries, with
 * the lookups that the window uses. An entry belongs to a tab through its tab number, which is the
 * tab's index in the first array, so adding or moving a tab means renumbering the entries behind
 * it. Form4 also takes its two lists from pages 3 and 10 by fixed index. The window builds its
 * pages from entriesOfTab, finds a list choice again with findListEntry and inserts insertedText.
 * The pointers and spans handed out refer to the static arrays, so they stay valid for the whole
 * run and nobody has to free them.
 */
#include "tools/snippet_table.h"

namespace tools {
namespace {

// Right-hand columns start at these lefts (twips); 0 for one-column pages.
constexpr SnippetTab kTabs[] = {
    {"Pantalla", false, 0, nullptr, nullptr, nullptr},
    {"Imagenes", false, 4080, nullptr, nullptr, nullptr},
    {"Fuentes", false, 0, nullptr, nullptr, nullptr},
    {"Controles", true, 0, "Frame13", "Direccion, juego y botonos principales", "Combo1"},
    {"Bucles", false, 0, nullptr, nullptr, nullptr},
    {"Bateria", false, 3960, nullptr, nullptr, nullptr},
    {"IrDA", false, 0, nullptr, nullptr, nullptr},
    {"Entrada/Salida", false, 0, nullptr, nullptr, nullptr},
    {"Memoria", false, 0, nullptr, nullptr, nullptr},
    {"Usb", false, 0, nullptr, nullptr, nullptr},
    {"Sonido", true, 0, "Frame18", "Music, Sound  y Voice", "Combo2"},
    {"Wlan", false, 3600, nullptr, nullptr, nullptr},
};

// Every entry of every tab, tab by tab in page order (top to bottom, left column first).
// Options carry their button's name; list entries have none. A null text inserts the caption.
constexpr SnippetEntry kEntries[] = {
    {0, 0, "Option1", "screen.waitVblankStart()", nullptr},
    {0, 0, "Option2", "screen.flip()", nullptr},
    {0, 0, "Option3", "screen:clear()", nullptr},
    {0, 0, "Option4", "Color.new(r, g, b)", nullptr},
    {0, 0, "Option63", "screen:print(x, y, \"texto\", color)", "screen:print(x, y, texto, color)"},
    {1, 0, "Option5", "Image.createEmpty(width, height)", nullptr},
    {1, 0, "Option6", "Image.load( filename )", nullptr},
    {1, 0, "Option7", "Image:save( filename )", nullptr},
    {1, 0, "Option8", "Image:clear([color])", nullptr},
    {1, 0, "Option9", "Image:fillRect(x, y, width, height, [color])", nullptr},
    {1, 0, "Option10", "Image:drawLine(x0, y0, x1, y1, [color = black])", nullptr},
    {1, 0, "Option11", "Image:blit(x, y, Image source, [sourcex, sourcey, width, height], [alpha = true])", nullptr},
    {1, 1, "Option12", "Image:pixel(x, y)", nullptr},
    {1, 1, "Option13", "Image:pixel(x, y, Color)", nullptr},
    {1, 1, "Option14", "Image:print(x, y, text, [color])", nullptr},
    {1, 1, "Option16", "Image:width()", nullptr},
    {1, 1, "Option17", "Image:height()", nullptr},
    {2, 0, "Option15", "Font.load(filename)", nullptr},
    {2, 0, "Option18", "Font.createMonoSpaced()", nullptr},
    {2, 0, "Option19", "Font.createProportional()", nullptr},
    {2, 0, "Option20", "Font:setCharSize(number width, number height, number dpiX, number dpiY)", nullptr},
    {2, 0, "Option21", "Font:setPixelSizes(number width, number height)", nullptr},
    {2, 0, "Option22", "Font:getTextSize(string)", nullptr},
    {2, 0, "Option23", "image:fontPrint(font, x, y, text, [color])", nullptr},
    {3, 0, nullptr, "Controls.read()", nullptr},
    {3, 0, nullptr, "Controls.read():up()", nullptr},
    {3, 0, nullptr, "Controls.read():down()", nullptr},
    {3, 0, nullptr, "Controls.read():right()", nullptr},
    {3, 0, nullptr, "Controls.read():left()", nullptr},
    {3, 0, nullptr, "Controls.read():l()", nullptr},
    {3, 0, nullptr, "Controls.read():r()", nullptr},
    {3, 0, nullptr, "Controls.read():cross()", nullptr},
    {3, 0, nullptr, "Controls.read():circle()", nullptr},
    {3, 0, nullptr, "Controls.read():square()", nullptr},
    {3, 0, nullptr, "Controls.read():triangle()", nullptr},
    {3, 0, nullptr, "Controls.read():select()", nullptr},
    {3, 0, nullptr, "Controls.read():start()", nullptr},
    {3, 0, nullptr, "Controls.read():home()", nullptr},
    {3, 0, nullptr, "Controls.read():hold()", nullptr},
    {3, 0, nullptr, "Controls.read():note()", nullptr},
    {4, 0, "Option24", "while true do ... end", "while true do\r\n\r\nend"},
    {4, 0, "Option25", "while X do ... end",
     "while ___ do     --cambia ___ por la comparación que deses usar\r\n\r\nend"},
    {4, 0, "Option26", "if  X  then ... end",
     "if ___ then     --cambia ___ por la comparación que deses usar\r\n\r\nend"},
    {4, 0, "Option27", "elseif", nullptr},
    {4, 0, "Option28", "end", nullptr},
    {5, 0, "Option29", "System.powerIsPowerOnline()", nullptr},
    {5, 0, "Option30", "System.powerIsBatteryCharging()", nullptr},
    {5, 0, "Option31", "System.powerGetBatteryChargingStatus()", nullptr},
    {5, 0, "Option32", "System.powerGetBatteryLifePercent()", nullptr},
    {5, 0, "Option33", "System.powerGetBatteryLifeTime()", nullptr},
    {5, 0, "Option34", "System.powerGetBatteryTemp()", nullptr},
    {5, 0, "Option35", "System.powerGetBatteryVolt()", nullptr},
    {5, 1, "Option36", "System.powerIsBatteryExist()", nullptr},
    {5, 1, "Option37", "System.powerIsLowBattery()", nullptr},
    {5, 1, "Option38", "System.powerTick()", nullptr},
    {6, 0, "Option39", "System.irdaInit()", nullptr},
    {6, 0, "Option40", "System.irdaWrite(string)", nullptr},
    {6, 0, "Option41", "System.irdaRead()", nullptr},
    {7, 0, "Option42", "System.currentDirectory()", nullptr},
    {7, 0, "Option43", "System.currentDirectory( path )", nullptr},
    {7, 0, "Option44", "System.listDirectory( [path] )", nullptr},
    {7, 0, "Option45", "System.createDirectory(path)", nullptr},
    {7, 0, "Option46", "System.removeDirectory(path)", nullptr},
    {7, 0, "Option47", "System.removeFile(path)", nullptr},
    {8, 0, "Option48", "System.getFreeMemory()", nullptr},
    {9, 0, "Option49", "System.usbDiskModeActivate()", nullptr},
    {9, 0, "Option50", "System.usbDiskModeDeactivate()", nullptr},
    {10, 0, nullptr, "Music.playFile( string file, bool loop )", nullptr},
    {10, 0, nullptr, "Music.pause()", nullptr},
    {10, 0, nullptr, "Music.resume()", nullptr},
    {10, 0, nullptr, "Music.stop()", nullptr},
    {10, 0, nullptr, "Music.playing()", nullptr},
    {10, 0, nullptr, "Music.volume( [number {0-128}] )", nullptr},
    {10, 0, nullptr, "SoundSystem.SFXVolume( number {0-128} )", nullptr},
    {10, 0, nullptr, "SoundSystem.reverb( number {0-15} )", nullptr},
    {10, 0, nullptr, "SoundSystem.panoramicSeparation( number {0-128} )", nullptr},
    {10, 0, nullptr, "Sound.load(filename, [bool loop])", nullptr},
    {10, 0, nullptr, "sound:play()", nullptr},
    {10, 0, nullptr, "voice:stop()", nullptr},
    {10, 0, nullptr, "voice:volume( number [0-25] )", nullptr},
    {10, 0, nullptr, "voice:pan( number [0-255] )", nullptr},
    {10, 0, nullptr, "voice:frequency( number [0-255] )", nullptr},
    {10, 0, nullptr, "voice:playing()", nullptr},
    {11, 0, "Option51", "Wlan.init()", nullptr},
    {11, 0, "Option52", "Wlan.term()", nullptr},
    {11, 0, "Option53", "Wlan.getConnectionConfigs()", nullptr},
    {11, 0, "Option54", "Wlan.useConnectionConfig(number)", nullptr},
    {11, 0, "Option55", "Wlan.getIPAddress()", nullptr},
    {11, 1, "Option56", "Socket:isConnected()", nullptr},
    {11, 1, "Option57", "Socket.connect(host, port)", nullptr},
    {11, 1, "Option58", "Socket:createServerSocket(port)", nullptr},
    {11, 1, "Option59", "Socket:accept()", nullptr},
    {11, 1, "Option60", "Socket:recv()", nullptr},
    {11, 1, "Option61", "Socket:send(string)", nullptr},
    {11, 1, "Option62", "Socket:close()", nullptr},
};

} // namespace

// The position in this span is the tab number used everywhere else: index 3 is "Controles" and
// index 10 is "Sonido", the two pages with a list.
std::span<const SnippetTab> snippetTabs() { return kTabs; }
// Covers the entries of all tabs in one run, so an index here is not a position on a page; use
// entriesOfTab for that.
std::span<const SnippetEntry> snippetEntries() { return kEntries; }

// Scans the whole table and keeps its order, which callers depend on: Form4 numbers the rows of
// each column as the entries come, checks the first option and preselects the first list item. Tab
// 5, for example, gives ten entries, seven for the left column and then three for the right. A
// number that no entry carries gives an empty vector.
std::vector<const SnippetEntry *> entriesOfTab(int tab)
{
    std::vector<const SnippetEntry *> out;
    // The loop variable must stay a reference: the address of a copy would dangle once the loop
    // moves on, and Form4 keeps these pointers beside its option buttons.
    for (const SnippetEntry &e : kEntries)
        if (e.tab == tab)
            out.push_back(&e);
    return out;
}

// Builds a new string on each call from the UTF-8 bytes in the table. For list entries this is
// also the key that findListEntry compares, so the window must show it unchanged.
QString SnippetEntry::captionText() const { return QString::fromUtf8(caption); }

// Only a null text falls back to the caption; an empty one would insert nothing. Option5 has no
// text and inserts its caption, "Image.createEmpty(width, height)". Option24 shows "while true do
// ... end" but inserts three lines, the middle one blank. Decoding as UTF-8 matters here because
// some texts contain accented Spanish comments.
QString SnippetEntry::insertedText() const { return QString::fromUtf8(text ? text : caption); }

// Maps the text of an editable list back to its entry, since the user may have typed over the
// chosen item. The comparison is case-sensitive and trims nothing: on tab 3 "Controls.read():up()"
// is found, while "controls.read():up()" or a trailing space is not. If two entries of a tab
// shared a caption, the first would win and the second could never be inserted, so captions within
// a list must differ.
const SnippetEntry *findListEntry(int tab, const QString &listText)
{
    // The tab number is tested first, so captions are converted to strings only for entries of the
    // wanted tab, and the same caption on another tab cannot match.
    for (const SnippetEntry &e : kEntries)
        if (e.tab == tab && e.captionText() == listText)
            return &e;
    // Null is an ordinary result for half-typed text; Form4 then leaves the document untouched and
    // shows no message.
    return nullptr;
}

} // namespace tools
