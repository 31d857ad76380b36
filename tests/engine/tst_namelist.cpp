/*
 * Checks the way from the raw bytes of a rename list to new file names. Bytes are decoded to text,
 * the text is split into lines and columns, and parse gathers entries, counts and an index, which
 * newName and apply then use to look up files. A slot with a _data twin runs once per table row
 * and fetches the columns by name, so names and types must agree between the two.
 */
#include "engine/NameList.h"

#include <QTest>

using Mode = NameList::MatchMode;

class TestNameList : public QObject
{
    Q_OBJECT

private slots:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decodes");
        const QString text = QStringLiteral("caf\u00e9,x\n");
        auto utf16le = [&](bool mark) {
            QByteArray b = mark ? QByteArray("\xFF\xFE", 2) : QByteArray();
            for (QChar c : text)
                b.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
            return b;
        };
        QByteArray utf16be("\xFE\xFF", 2);
        for (QChar c : text)
            utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        QTest::newRow("utf-16le with mark") << utf16le(true) << true;
        QTest::newRow("utf-16be with mark") << utf16be << true;
        QTest::newRow("utf-16le without mark") << utf16le(false) << true;
        QTest::newRow("utf-16be without mark") << utf16be.mid(2) << true;
        QTest::newRow("utf-8") << text.toUtf8() << true;
        QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << true;
        QTest::newRow("windows-1252") << QByteArray("caf\xE9,x\n") << true;
        // Not valid in the encoding the bytes select: no text rather than replaced characters.
        QTest::newRow("odd utf-16") << utf16le(true).append('a') << false;
        // The units are D800 and 0041: a high surrogate with no low surrogate after it. The length
        // is passed because the literal holds zero bytes, at which the array would otherwise end.
        QTest::newRow("lone surrogate") << QByteArray("\xFF\xFE\x00\xD8\x41\x00", 6) << false;
        // 81 has no character in Windows-1252, and on its own it is not valid UTF-8 either.
        QTest::newRow("1252 undefined byte") << QByteArray("caf\x81") << false;
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decodes);
        const auto text = NameList::decodeText(bytes);
        QCOMPARE(text.has_value(), decodes);
        // The text is read only for rows that decode, since the optional is empty for the others.
        if (decodes)
            QCOMPARE(*text, QStringLiteral("caf\u00e9,x\n"));
    }

    void windows1252HighRange()
    {
        // Bytes 80 to 9F are where Windows-1252 differs from Latin-1: a Latin-1 reading would give
        // control characters instead of the euro sign and curly quotes.
        QCOMPARE(NameList::decodeText(QByteArray("\x80\x93q\x94\x9F")), QStringLiteral("\u20ac\u201cq\u201d\u0178"));
        // Empty input decodes to empty text, which is not the same as failing to decode.
        QCOMPARE(NameList::decodeText(QByteArray()), QString());
    }

    void sameEntry_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("unicode arrow") << QStringLiteral("IMG_0001.jpg \u2192 Beach.jpg");
        QTest::newRow("ascii arrow") << QStringLiteral("IMG_0001.jpg -> Beach.jpg");
        QTest::newRow("fat arrow") << QStringLiteral("IMG_0001.jpg => Beach.jpg");
        QTest::newRow("tab") << QStringLiteral("IMG_0001.jpg\tBeach.jpg");
        QTest::newRow("comma") << QStringLiteral("IMG_0001.jpg,Beach.jpg");
        QTest::newRow("semicolon") << QStringLiteral("IMG_0001.jpg;Beach.jpg");
        // Quotes are removed, and the spaces that stood inside them are trimmed as well.
        QTest::newRow("quoted arrow columns") << QStringLiteral("\"IMG_0001.jpg\" -> \" Beach.jpg \"");
        // Both columns lose everything up to the last slash, for an absolute path as for one
        // starting with ~/.
        QTest::newRow("paths stripped") << QStringLiteral("/Users/x/IMG_0001.jpg, ~/Beach.jpg");
        QTest::newRow("crlf and blanks") << QStringLiteral("\r\n \t\r\nIMG_0001.jpg,Beach.jpg\r\n");
    }
    void sameEntry()
    {
        QFETCH(QString, line);
        const NameList list = NameList::parse(line);
        QCOMPARE(list.entries, (QList<NameList::Entry>{{"IMG_0001.jpg", "Beach.jpg"}}));
        // One sum is enough here: counts start at zero and only go up, so a total of zero means
        // that each is zero.
        QCOMPARE(list.unreadableCount + list.duplicateCount + list.extraColumnCount, 0);
        // The index maps a lower-cased old name to its position in entries. The default of -1
        // cannot be mistaken for a position.
        QCOMPARE(list.index.value(QStringLiteral("img_0001.jpg"), -1), 0);
    }

    void columns_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("expected");
        // One separator is chosen for the whole line. Here it is the comma, so the arrow stays as
        // text in the second column.
        QTest::newRow("comma before arrow") << "a, b -> c" << QStringList{"a", "b -> c"};
        QTest::newRow("semicolon wins") << "x;y,z" << QStringList{"x", "y,z"};
        // A comma inside quotes does not split, and a doubled quote inside a quoted field stands
        // for one quote character.
        QTest::newRow("csv quoting") << "\"Smith, J.jpg\",\"New, \"\"A\"\".jpg\""
                                     << QStringList{"Smith, J.jpg", "New, \"A\".jpg"};
        // A quote left open runs to the end of the line, so the second comma belongs to the field.
        QTest::newRow("unclosed quote") << "a,\"b,c" << QStringList{"a", "b,c"};
        // Quotes also work in the middle of a field: they protect the comma between c and d and
        // are then removed.
        QTest::newRow("quote inside field") << "ab\"c,d\"e,f" << QStringList{"abc,de", "f"};
        // Empty columns are dropped at the end only. An empty first column has to stay, or the new
        // name would move into the place of the old one.
        QTest::newRow("empty trailing columns") << "a,b,," << QStringList{"a", "b"};
        QTest::newRow("empty first column kept") << ",new" << QStringList{"", "new"};
        QTest::newRow("every arrow occurrence") << "a -> b -> c" << QStringList{"a", "b", "c"};
        // The kind of arrow decides, not its position: -> splits the line although => comes first.
        QTest::newRow("arrow kinds in order") << "a => b -> c" << QStringList{"a => b", "c"};
    }
    void columns()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, expected);
        QCOMPARE(NameList::columns(line), expected);
    }

    void counts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("olds");
        QTest::addColumn<QList<int>>("counts"); // unreadable, duplicate, extra column
        QTest::newRow("empty") << "" << QStringList{} << QList<int>{0, 0, 0};
        QTest::newRow("blank lines") << " \n\t\n\u2028\n" << QStringList{} << QList<int>{0, 0, 0};
        // A header is skipped without being counted as unreadable.
        QTest::newRow("header") << "Old Name, New Name\na,b" << QStringList{"a"} << QList<int>{0, 0, 0};
        QTest::newRow("header after blank") << "\n  \nFILE\tto\na,b" << QStringList{"a"} << QList<int>{0, 0, 0};
        // Only the first line that is not blank can be a header, so the same words further down
        // make an ordinary entry.
        QTest::newRow("header words later are data")
            << "a,b\nx,y\nOld Name, New Name" << QStringList{"a", "x", "Old Name"} << QList<int>{0, 0, 0};
        QTest::newRow("unreadable first line uses the chance")
            << "junk\nold,new" << QStringList{"old"} << QList<int>{1, 0, 0};
        QTest::newRow("only one word is a header word") << "name,beach" << QStringList{"name"} << QList<int>{0, 0, 0};
        // All four lines lack a name on one side: no second column, an empty new name, an empty
        // old name, and an old name that is empty once its quotes are gone.
        QTest::newRow("unreadable lines") << "only-one-column\na\t\n,new\n\"\",x" << QStringList{} << QList<int>{4, 0, 0};
        // The first two lines have a third column, which gives two extras. The second and third
        // repeat the old name, ignoring case, which gives two duplicates; a line can add to both
        // counts.
        QTest::newRow("extra columns and duplicates")
            << "a,b,c\na,b,c\nA,z" << QStringList{"a"} << QList<int>{0, 2, 2};
        // The first entry wins and keeps its old name as written, here in decomposed form,
        // although the composed spelling counts as the same name.
        QTest::newRow("duplicate by case and form")
            << "A.JPG \u2192 x\na.jpg \u2192 y\ncafe\u0301,1\ncaf\u00e9,2" << QStringList{"A.JPG", "cafe\u0301"}
            << QList<int>{0, 2, 0};
    }
    void counts()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, olds);
        QFETCH(QList<int>, counts);
        const NameList list = NameList::parse(text);
        QStringList actual;
        for (const auto &entry : list.entries)
            actual << entry.oldName;
        QCOMPARE(actual, olds);
        QCOMPARE((QList<int>{list.unreadableCount, list.duplicateCount, list.extraColumnCount}), counts);
        // Equal sizes show that no two entries share an index key.
        QCOMPARE(list.index.size(), list.entries.size());
    }

    void pathsInNames()
    {
        // The old name loses its folders in both lines. The new name loses them when it starts
        // with ~/, but the relative sub/d.jpg is kept whole.
        const NameList list = NameList::parse(QStringLiteral("/Users/x/Photos/a.jpg, ~/b.jpg\nsub/c.jpg, sub/d.jpg"));
        QCOMPARE(list.entries, (QList<NameList::Entry>{{"a.jpg", "b.jpg"}, {"c.jpg", "sub/d.jpg"}}));
    }

    void newName_data()
    {
        QTest::addColumn<QString>("listText");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected"); // empty: no match
        // Modes pass through the table as int and are cast back to Mode in newName.
        const int whole = int(Mode::wholeName), start = int(Mode::startOfName);
        // The list names no extension, so it is compared with the stem, ignoring case, and the
        // file keeps its own .JPG as written.
        QTest::newRow("whole: stem keeps file extension") << "photo,beach" << whole << "Photo.JPG" << "beach.JPG";
        QTest::newRow("whole: no extension") << "photo,beach" << whole << "photo" << "beach";
        // A known extension in the new name replaces that of the file. Without one, as in beach or
        // beach.v2, the file's .jpg is appended, so .v2 stays part of the name.
        QTest::newRow("whole: known new extension") << "photo.jpg,beach.png" << whole << "photo.jpg" << "beach.png";
        QTest::newRow("whole: bare new name") << "photo.jpg,beach" << whole << "photo.jpg" << "beach.jpg";
        QTest::newRow("whole: unknown new extension") << "photo.jpg,beach.v2" << whole << "photo.jpg" << "beach.v2.jpg";
        QTest::newRow("whole: no prefix match") << "photo,beach" << whole << "photo 2.jpg" << "";
        // The leading dot does not start an extension, so the name to match is .env and not env.
        QTest::newRow("whole: dot file") << "env,x" << whole << ".env" << "";
        QTest::newRow("start: remainder kept") << "img_0001,Beach" << start << "IMG_0001 edited.jpg" << "Beach edited.jpg";
        // A match may not end inside a number: 0001 is followed by another 2 here, so this is a
        // different file.
        QTest::newRow("start: digit follows") << "img_0001,Beach" << start << "IMG_00012.jpg" << "";
        // Letters followed by an underscore are a valid end, but letters followed by a letter, as
        // in images.png below, are not.
        QTest::newRow("start: word") << "img,pic" << start << "IMG_0042.jpg" << "pic_0042.jpg";
        QTest::newRow("start: inside a word") << "img,pic" << start << "images.png" << "";
        QTest::newRow("start: letter follows (accented)") << "caf,x" << start << "caf\u00e9.png" << "";
        // Both entries fit, and the longer old name is taken although it comes second in the list.
        QTest::newRow("start: longest wins") << "img,short\nimg_0001,long" << start << "IMG_0001 x.jpg" << "long x.jpg";
        QTest::newRow("start: only extension left") << "img_1,Beach" << start << "IMG_1.jpg" << "Beach.jpg";
        // The match covers four characters in the list but five in the file name, so the remainder
        // must be cut by the file's own length.
        QTest::newRow("start: decomposed file name") << "caf\u00e9,bar" << start << "cafe\u0301 1.jpg" << "bar 1.jpg";
        // Lower-casing "İ" gives two characters; the remainder is still cut after the match.
        QTest::newRow("start: expanding lower case") << "\u0130stanbul,City" << start << "\u0130stanbul 1.jpg" << "City 1.jpg";
        // A start ends between user-perceived characters: a vowel sign or combining mark
        // belongs to the letter before it.
        QTest::newRow("start: devanagari vowel sign") << "\u0915,K" << start << "\u0915\u093f\u0924\u093e\u092c.txt" << "";
        QTest::newRow("start: thai vowel") << "\u0e01,G" << start << "\u0e01\u0e34\u0e19.txt" << "";
        QTest::newRow("start: combining diaeresis") << "n,Z" << start << "n\u0308ame.txt" << "";
        QTest::newRow("start: dash after a letter") << "n,Z" << start << "n-ame.txt" << "Z-ame.txt";
        // The entry n does not fit, since the mark belongs to the letter, but the entry that
        // includes the mark does.
        QTest::newRow("start: letter with its mark") << "n,Z\nn\u0308,Y" << start << "n\u0308-x.txt" << "Y-x.txt";
        QTest::newRow("empty name") << "a,b" << start << "" << "";
    }
    void newName()
    {
        QFETCH(QString, listText);
        QFETCH(int, mode);
        QFETCH(QString, file);
        QFETCH(QString, expected);
        const auto name = NameList::parse(listText).newName(file, Mode(mode));
        // No match becomes an empty string, which equals the "" in the table.
        QCOMPARE(name.value_or(QString()), expected);
    }

    void knownExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("known");
        QTest::newRow("jpg") << "a.jpg" << true;
        QTest::newRow("upper PDF") << "a.PDF" << true;
        QTest::newRow("none") << "beach" << false;
        QTest::newRow("made up") << "a.qvzz" << false;
        QTest::newRow("too long") << "a.abcdefg" << false;
        QTest::newRow("space") << "a.j pg" << false;
        // A dot followed by a year is still part of the name.
        QTest::newRow("digits") << "beach.2024" << false;
    }
    void knownExtension()
    {
        QFETCH(QString, name);
        QFETCH(bool, known);
        QCOMPARE(NameList::hasKnownExtension(name), known);
    }

    void apply()
    {
        // The img line matches four of the files below and photo one. The line unused matches
        // none, and other.jpg is left without a line.
        const NameList list = NameList::parse(QStringLiteral("img,pic\nunused,x\nphoto,beach"));
        const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid(),
                    d = QUuid::createUuid(), e = QUuid::createUuid();
        const QList<NameList::File> files{
            {a, "IMG_1.jpg"}, {b, "other.jpg"}, {c, "img 2.png"}, {d, "photo.jpg"}, {e, "IMG-3.gif"}, {a, "IMG_9.jpg"},
        };
        const auto result = list.apply(files, Mode::startOfName);
        QCOMPARE(result.unmatchedFileCount, 1);
        QCOMPARE(result.unusedLineCount, 1);
        // Five files match, but two of them share the id a, so there are four names.
        QCOMPARE(result.names.size(), 4);
        QCOMPARE(result.names.value(a), QStringLiteral("pic_9.jpg")); // a later file with the same id wins
        QCOMPARE(result.names.value(e), QStringLiteral("pic-3.gif"));
        // Examples stop at three and follow file order. The first shows IMG_1.jpg although the
        // name kept for that id comes from IMG_9.jpg.
        QCOMPARE(result.examples, (QList<QPair<QString, QString>>{
                                      {"IMG_1.jpg", "pic_1.jpg"}, {"img 2.png", "pic 2.png"}, {"photo.jpg", "beach.jpg"}}));
        QCOMPARE(list.apply(files, Mode::startOfName, 1).examples.size(), 1);
        // With no entries all six files are unmatched; the repeated id counts twice because files
        // are counted, not ids.
        QCOMPARE(NameList().apply(files, Mode::wholeName).unmatchedFileCount, int(files.size()));
    }

    void matchModeRawValues()
    {
        for (Mode mode : NameList::allMatchModes())
            QCOMPARE(NameList::matchModeFromRawValue(NameList::rawValue(mode)), mode);
        // An unknown spelling, here by case alone, gives no mode rather than a default one.
        QCOMPARE(NameList::matchModeFromRawValue(QStringLiteral("WholeName")), std::nullopt);
        QCOMPARE(NameList::title(Mode::startOfName), QStringLiteral("Start of name"));
    }
};

QTEST_GUILESS_MAIN(TestNameList)
#include "tst_namelist.moc"
