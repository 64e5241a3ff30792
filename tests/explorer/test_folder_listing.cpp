// Reading a folder for the explorer: order, picture keys, type look-ups, the detail texts.
#include "folder_tree.h"

#include "support/test_support.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <random>
#include <gtest/gtest.h>

using namespace explorer;
using explorer_testing::CountingTypes;
using explorer_testing::FolderTree;
using explorer_testing::names;

namespace {

// Looks the record up by its exact name. A miss is reported as a non-fatal failure and answered
// with an empty record, so the caller's remaining checks still run. On a hit the reference points
// into the listing, which must outlive it.
const ArchivoInfo &byName(const FolderListing &l, const QString &name)
{
    for (const ArchivoInfo &r : l.records) {
        if (r.name == name)
            return r;
    }
    // Static, because the reference handed back has to stay valid after the return.
    static const ArchivoInfo none;
    ADD_FAILURE() << "no record " << name.toStdString();
    return none;
}

// Keeps the order and any duplicates of the picture requests, so the tests can count how often a
// key was asked for.
QStringList pictureKeys(const FolderListing &l)
{
    QStringList out;
    for (const PictureRequest &p : l.pictures)
        out << p.key;
    return out;
}

TEST(FolderListing, FoldersFirstThenNamesIgnoringCaseAndNeverTheDots)
{
    FolderTree tree;
    for (const char *f : {"zeta.txt", "Alpha.TXT", "beta.lua", ".oculto", "Gamma"})
        tree.addFile(f);
    for (const char *d : {"sub", "Bin", "apps", ".cfg"})
        tree.addFolder(d);
    CountingTypes types;
    // The tree's own path doubles as the folder whose picture stands for all folders; the other
    // tests here pass an empty path for it.
    const FolderListing l = readFolder(tree.path(), "*.*", types, tree.path());
    EXPECT_EQ(names(l.records),
              (QStringList{".cfg", "apps", "Bin", "sub", ".oculto", "Alpha.TXT", "beta.lua", "Gamma", "zeta.txt"}));
    // The four folders fill the first four records, so their indexes 0 to 3 are known from the
    // order just checked.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(l.records[i].typeText, "Carpeta de Archivos");
        EXPECT_EQ(l.records[i].iconKey, "carpeta");
    }
    // One shared folder picture, taken from the folder given for it.
    EXPECT_EQ(pictureKeys(l).count("carpeta"), 1);
    EXPECT_EQ(l.pictures.back().path, tree.path());
}

TEST(FolderListing, ATrailingSeparatorChangesNothingAndTheSortIsWholeForManyNames)
{
    FolderTree tree;
    QStringList expected;
    for (int i = 0; i < 300; ++i) {
        // 7919 shares no factor with 300, so the remainders run through 0 to 299 once each in a
        // scattered order: i = 0 gives "ff000.dat", i = 1 gives "Ff119.dat". The first letter's
        // case alternates so that a case-sensitive sort would split the names into two blocks.
        const QString name = QString("%1f%2.dat").arg(i % 2 ? "F" : "f").arg((i * 7919) % 300, 3, 10, QChar('0'));
        tree.addFile(name);
    }
    CountingTypes types;
    const FolderListing a = readFolder(tree.path(), "*.*", types, {});
    const FolderListing b = readFolder(tree.path() + '/', "*.*", types, {});
    ASSERT_EQ(a.records.size(), 300u);
    EXPECT_EQ(names(a.records), names(b.records));
    // Dropping the first letter leaves text such as "f119.dat", where a plain comparison is
    // enough. The three padded digits make text order equal number order, and the strict "less"
    // also rules out a name listed twice.
    for (std::size_t i = 1; i < a.records.size(); ++i)
        EXPECT_LT(a.records[i - 1].name.mid(1).compare(a.records[i].name.mid(1)), 0) << i;
}

// The lister's quicksort written out step by step: Hoare's partition on whole records, the
// pivot at (lo + hi) / 2 of the record positions, halves to even.
void referenceSort(std::vector<ArchivoInfo> &r, long lo, long hi)
{
    // Names that differ only in case are equal here: neither is less than the other, so their
    // final places depend on the swaps alone.
    const auto less = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    // nearbyint rounds halves to even in the default rounding mode: 0 and 5 give 2.5 and so 2,
    // while 1 and 6 give 3.5 and so 4. Integer division would give 3 for the second pair and pick
    // another pivot.
    const long mid = std::lround(std::nearbyint((lo + hi) / 2.0));
    // A copy, since the swaps below may move the pivot's record to another position.
    const QString pivot = r[std::size_t(mid)].name;
    long i = lo, j = hi;
    do {
        // Both scans stop at a name equal to the pivot, so on the first pass the pivot itself
        // keeps them inside the range without an index check. Later passes are stopped by the
        // records already swapped.
        while (less(r[std::size_t(i)].name, pivot))
            ++i;
        while (less(pivot, r[std::size_t(j)].name))
            --j;
        // Equal indexes count too: the record is swapped with itself, but both indexes step past
        // it. Without that step the outer loop would never end.
        if (i <= j)
            std::swap(r[std::size_t(i++)], r[std::size_t(j--)]);
    } while (i <= j);
    // The indexes have crossed, so lo..j and i..hi do not overlap. A single record left between
    // them is already in its place.
    if (lo < j)
        referenceSort(r, lo, j);
    if (i < hi)
        referenceSort(r, i, hi);
}

TEST(FolderListing, NamesEqualButForCaseEndUpWhereTheQuicksortPutsThem)
{
    // Ties keep whatever place the partitions give them, and the files' pivots are taken at
    // their positions behind the folders: an odd number of folders moves every half.
    std::mt19937 random(7);
    // Ignoring case these are only three different names, so nearly every round has ties. The
    // generator's fixed seed gives the same rounds in each run.
    const QStringList spellings{"a", "A", "ab", "Ab", "aB", "AB", "b", "B"};
    for (int round = 0; round < 200; ++round) {
        std::vector<ArchivoInfo> records;
        // Between 2 and 15 records.
        const int count = 2 + int(random() % 14);
        for (int k = 0; k < count; ++k) {
            ArchivoInfo r;
            r.name = spellings[int(random() % spellings.size())];
            // About a third of the records become folders, which varies where the files' part
            // begins.
            r.typeText = random() % 3 == 0 ? kFolderType : QStringLiteral("Archivo");
            r.size = k;  // who is who
            records.push_back(r);
        }
        std::vector<ArchivoInfo> expected = records;
        std::size_t front = 0;
        // Each folder is swapped with the record at the front mark. Folders keep their order, but
        // files can change theirs: file 0, folder 1, file 2, folder 3 becomes 1, 3, 2, 0. The sort
        // that follows starts from this order, so it decides where ties end up.
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (expected[i].typeText == kFolderType)
                std::swap(expected[i], expected[front++]);
        }
        // Without folders there is no first range to sort, and its upper end would be -1.
        if (front > 0)
            referenceSort(expected, 0, long(front) - 1);
        // The files are sorted at their absolute positions. Four files behind two folders span 2
        // to 5, whose half 3.5 goes to 4, the third file; behind three folders they span 3 to 6,
        // whose half 4.5 also goes to 4, now the second file. The check skips a round made of
        // folders only.
        if (front < expected.size())
            referenceSort(expected, long(front), long(expected.size()) - 1);

        sortRecords(records);
        // The sizes are compared rather than the names, because two records with equal names can
        // only be told apart by the number given to them above.
        std::vector<std::int64_t> got, want;
        for (std::size_t k = 0; k < records.size(); ++k) {
            got.push_back(records[k].size);
            want.push_back(expected[k].size);
        }
        ASSERT_EQ(got, want) << "round " << round;
    }
}

TEST(FolderListing, OneTypeLookupAndPictureAPerExtensionButEachIconedFileHasItsOwn)
{
    FolderTree tree;
    for (const char *f : {"a.txt", "B.TXT", "one.exe", "two.exe", "three.EXE", "app.ico", "x.lnk", "m.cur",
                          "README", "x.", "readme"})
        tree.addFile(f);
    CountingTypes types;
    // The empty key stands for a name that ends in a dot. No entry is given for "readme".
    types.names = {{"txt", "Documento de texto"}, {"", "Sin tipo"}};
    const FolderListing l = readFolder(tree.path(), "*.*", types, {});

    EXPECT_EQ(byName(l, "a.txt").iconKey, "ztxt");
    // The key is "z" and the extension in lower case, so both spellings of txt share one picture.
    EXPECT_EQ(byName(l, "B.TXT").iconKey, "ztxt");
    EXPECT_EQ(byName(l, "B.TXT").typeText, "Documento de texto");
    // A name without a dot counts as its own extension, which is why README and readme meet in one
    // key.
    EXPECT_EQ(byName(l, "README").iconKey, "zreadme");
    EXPECT_EQ(byName(l, "readme").iconKey, "zreadme");
    // Nothing follows the dot, so only the prefix is left of the key.
    EXPECT_EQ(byName(l, "x.").iconKey, "z");
    EXPECT_EQ(byName(l, "x.").typeText, "Sin tipo");

    // The four iconed extensions share one running number, in the order the folder gives them.
    QStringList numbered;
    for (const char *f : {"one.exe", "two.exe", "three.EXE", "app.ico", "x.lnk", "m.cur"})
        numbered << byName(l, f).iconKey;
    numbered.sort();
    EXPECT_EQ(numbered.filter("zexe").size(), 3);
    QStringList numbers;
    // Cuts off "z" and the three letters of the extension: "zexe0" leaves "0".
    for (const QString &k : numbered)
        numbers << k.mid(4);
    // The folder's own order is not known in advance, so the numbers are compared as a sorted set.
    // Sorting them as text works because all have one digit.
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{"0", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(byName(l, "two.exe").typeText, "Aplicación");
    EXPECT_EQ(byName(l, "app.ico").typeText, "Symbol");
    EXPECT_EQ(byName(l, "x.lnk").typeText, "Verknüpfung");
    EXPECT_EQ(byName(l, "m.cur").typeText, "Cursor");

    // Asked once per extension key; never for the iconed ones.
    QStringList asked = types.typeAsked;
    // Eleven files lead to three questions: txt, readme and the empty extension.
    EXPECT_EQ(asked.size(), 3);
    // Either a.txt or B.TXT may come first from the folder and be the one asked about, so the
    // match ignores case.
    EXPECT_EQ(asked.filter(QRegularExpression("\\.txt$", QRegularExpression::CaseInsensitiveOption)).size(), 1);
    QStringList keys = pictureKeys(l);
    EXPECT_EQ(keys.count("ztxt"), 1);
    EXPECT_EQ(keys.count("zreadme"), 1);
    // Three shared keys and one for each of the six iconed files. The tree holds no folder, so no
    // folder picture is added.
    EXPECT_EQ(keys.size(), 3 + 6);
    // A set drops duplicates, so equal sizes mean that no key was requested twice.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
}

TEST(FolderListing, AFileNamedLikeANumberedKeyGetsAPictureKeyOfItsOwn)
{
    FolderTree tree;
    // The two .exe files take zexe0 and zexe1, which are also the keys that the extensions exe0
    // and EXE1 would get by the plain rule.
    for (const char *f : {"a.exe", "b.exe", "x.exe0", "y.EXE1", "z.exe0"})
        tree.addFile(f);
    CountingTypes types;
    const FolderListing l = readFolder(tree.path(), "*.*", types, {});
    QStringList keys = pictureKeys(l);
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size()) << keys.join(',').toStdString();
    // Avoiding the clash must not undo the sharing: both .exe0 files still have one key, different
    // from that of .EXE1.
    EXPECT_EQ(byName(l, "x.exe0").iconKey, byName(l, "z.exe0").iconKey);
    EXPECT_NE(byName(l, "x.exe0").iconKey, byName(l, "y.EXE1").iconKey);
    QStringList exeKeys{byName(l, "a.exe").iconKey, byName(l, "b.exe").iconKey};
    // Which of the two files got number 0 depends on the folder's order.
    exeKeys.sort();
    EXPECT_EQ(exeKeys, (QStringList{"zexe0", "zexe1"}));
}

TEST(FolderListing, RecordsCarryTheModeTimeAndSize)
{
    FolderTree tree;
    tree.addFile("plain.txt", 1500);
    tree.addFile("locked.txt", 10);
    tree.addFile(".hidden", 3);
    tree.addFolder("dir");
    tree.addFolder("ro");
    tree.setMode("locked.txt", 0444);
    tree.setMode("ro", 0555);
    tree.setTime("plain.txt", 1204708022);
    // The link targets are relative, so they resolve against the folder that holds the links.
    ASSERT_EQ(symlink("dir", QFile::encodeName(tree.file("to-dir")).constData()), 0);
    ASSERT_EQ(symlink("plain.txt", QFile::encodeName(tree.file("to-file")).constData()), 0);
    ASSERT_EQ(symlink("missing", QFile::encodeName(tree.file("dangling")).constData()), 0);
    CountingTypes types;
    const FolderListing l = readFolder(tree.path(), "*.*", types, {});

    // Files carry Archive and folders Directory. ReadOnly is added for the modes without a write
    // bit, 0444 and 0555, and Hidden for a leading dot.
    EXPECT_EQ(byName(l, "plain.txt").attributes, Archive);
    EXPECT_EQ(byName(l, "plain.txt").size, 1500);
    EXPECT_EQ(byName(l, "plain.txt").lastWriteTime, 1204708022);
    EXPECT_EQ(byName(l, "locked.txt").attributes, Archive | ReadOnly);
    EXPECT_EQ(byName(l, ".hidden").attributes, Archive | Hidden);
    EXPECT_EQ(byName(l, "dir").attributes, Directory);
    EXPECT_EQ(byName(l, "dir").size, 0);
    EXPECT_EQ(byName(l, "ro").attributes, Directory | ReadOnly);
    // Links are followed: this one is listed as a folder, and the next one has the 1500 bytes of
    // its target.
    EXPECT_EQ(byName(l, "to-dir").typeText, "Carpeta de Archivos");
    EXPECT_EQ(byName(l, "to-file").size, 1500);
    // A link whose target is missing still gets a record, as a plain file whose dotless name
    // serves as its extension.
    EXPECT_EQ(byName(l, "dangling").attributes, Archive);
    EXPECT_EQ(byName(l, "dangling").iconKey, "zdangling");
    EXPECT_EQ(names(l.records).mid(0, 3), (QStringList{"dir", "ro", "to-dir"}));
}

TEST(FolderListing, MissingEmptyAndUnreadableFoldersGiveNothing)
{
    FolderTree tree;
    tree.addFolder("empty");
    tree.addFile("file.txt");
    // The inner folder makes "closed" non-empty, so an empty result later on shows that it could
    // not be read.
    tree.addFolder("closed/inner");
    CountingTypes types;
    // In turn: a path that does not exist, a folder without entries, a file in place of a folder,
    // and no path at all.
    for (const QString &folder : {tree.file("missing"), tree.file("empty"), tree.file("file.txt"), QString()}) {
        const FolderListing l = readFolder(folder, "*.*", types, {});
        EXPECT_TRUE(l.records.empty()) << folder.toStdString();
        EXPECT_TRUE(l.pictures.empty()) << folder.toStdString();
    }
    tree.setMode("closed", 0);
    if (geteuid() != 0) {  // root reads it anyway
        EXPECT_TRUE(readFolder(tree.file("closed"), "*.*", types, {}).records.empty());
    }
    // A normal user cannot remove the inner folder while the mode is 0, so access is given back
    // before the tree goes out of scope.
    tree.setMode("closed", 0755);
    EXPECT_TRUE(types.typeAsked.isEmpty());
}

TEST(FolderListing, EveryEntryOfAFolderBeyondSixteenBitsIsListed)
{
    FolderTree tree;
    // Above 32767, the largest signed 16-bit number, so a counter of that width would overflow.
    constexpr int kFiles = 33000;
    for (int i = 0; i < kFiles; ++i) {
        QFile f(tree.file(QString("f%1.a").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    CountingTypes types;
    EXPECT_EQ(readFolder(tree.path(), "*.*", types, {}).records.size(), std::size_t(kFiles));
    EXPECT_EQ(types.typeAsked.size(), 1);
}

TEST(FolderListing, SizeTexts)
{
    // The text is the size in whole kilobytes plus one, even for exact multiples: 1023 / 1024
    // gives 0 and shows 1, 1024 gives 1 and shows 2. 5000000000 / 1024 is 4882812.5, cut to
    // 4882812 and shown as 4882813.
    const std::pair<std::int64_t, const char *> rows[] = {
        {0, "1 KB"}, {1023, "1 KB"}, {1024, "2 KB"}, {2047, "2 KB"},
        // Beyond the low 32 bits the real size still shows.
        {3221225472LL, "3145729 KB"}, {5000000000LL, "4882813 KB"}};
    for (const auto &[size, text] : rows)
        EXPECT_EQ(sizeText(size), QString(text)) << size;
}

TEST(FolderListing, DateTextsAreInUtc)
{
    // The hour has no leading zero, while the other parts are padded. The rows include the second
    // before the epoch, a leap day, and the first second beyond a signed 32-bit time.
    const std::pair<std::int64_t, const char *> rows[] = {{1204708022, "05.03.2008 9:07:02"},
                                                          {0, "01.01.1970 0:00:00"},
                                                          {-1, "31.12.1969 23:59:59"},
                                                          {951825600, "29.02.2000 12:00:00"},
                                                          {2147483648LL, "19.01.2038 3:14:08"},
                                                          {253402300799LL, "31.12.9999 23:59:59"}};
    // A zone away from UTC, so a conversion to local time would shift the hours and fail.
    qputenv("TZ", "America/Santiago");
    for (const auto &[seconds, text] : rows)
        EXPECT_EQ(dateText(seconds), QString(text)) << seconds;
    qunsetenv("TZ");
}

TEST(FolderListing, AttributeLettersInTheirOrder)
{
    // The letters come out in the fixed order T, R, H, S, N, C, A, however the bits are combined.
    // Directory has no letter, so a plain folder shows an empty text.
    const std::pair<std::int32_t, const char *> rows[] = {
        {0, ""},
        {Directory, ""},
        {Archive, "A"},
        {ReadOnly | Archive, "RA"},
        {Hidden | Directory | ReadOnly, "RH"},
        {Normal, "N"},
        {Temporary | ReadOnly | Hidden | System | Normal | Compressed | Archive, "TRHSNCA"}};
    for (const auto &[bits, text] : rows)
        EXPECT_EQ(attributeLetters(bits), QString(text)) << bits;
}

TEST(FolderListing, GoingUpAndIntoFolders)
{
    // One trailing separator is ignored, then the path is cut behind the last one left, so "/a/b/"
    // gives "/a/". For "rel" nothing is left, which is an empty path and not a missing result.
    const std::pair<const char *, const char *> up[] = {
        {"/a/b", "/a/"}, {"/a/b/", "/a/"}, {"/a", "/"}, {"/ab", "/"}, {"/a/", "/"}, {"rel/x", "rel/"}, {"rel", ""}};
    // The substitute text keeps a missing result from passing for the empty parent expected of
    // "rel".
    for (const auto &[from, to] : up)
        EXPECT_EQ(parentFolder(from).value_or("(none)"), QString(to)) << from;
    EXPECT_FALSE(parentFolder("/"));
    EXPECT_FALSE(parentFolder(""));
    // A separator is put in only where the folder does not already end with one.
    EXPECT_EQ(childPath("/", "usr"), "/usr");
    EXPECT_EQ(childPath("/a", "b"), "/a/b");
    EXPECT_EQ(childPath("/a/", "b"), "/a/b");
}

} // namespace
