/*
 * Runs the content extractor on real files made in a temporary folder and checks the
 * ContentSignals it returns for PDFs, pictures, text files, folders and things that are none of
 * these. Most tests write a file named after the case, pass its URL to extract and compare the
 * snippet; thumbnail and readTextSnippet are also called directly to pin down sizes and byte
 * limits. PDFs are read in a helper process, so some tests also count the helpers still running
 * and time the call. A failed or stopped read shows as an empty snippet, which is why the usual
 * extractor here gets very generous time limits.
 */
#include "support/PreviewFiles.h"
#include "support/ReaderProcesses.h"
#include "support/TestPdf.h"

#include "ai/ContentExtractor.h"

#include "platform/Text.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>

#include <exiv2/exiv2.hpp>

#include <sys/stat.h>

#include <thread>

namespace {

// Creates missing parent folders and replaces an existing file. The result is false when the file
// cannot be opened or takes fewer bytes than given.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// "w0001 w0002 ...": distinct words, `characters` long.
QString wordsOfLength(int characters)
{
    // A word with its space takes six characters, so 2,000 characters need 334 words, 2,004
    // characters, and the last one is cut. Distinct words let a test see which part of a text was
    // kept.
    QString text;
    for (int i = 1; text.size() < characters; ++i)
        text += QStringLiteral("w%1 ").arg(i, 4, 10, QLatin1Char('0'));
    return text.left(characters);
}

// The letters are a quarter of the picture's height, 60 pixels at the default size, which keeps
// them large enough to recognise. An empty text leaves a plain white picture.
QImage wordsImage(const QString &text, QSize size = QSize(1000, 240))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(size.height() / 4);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

// Stores the image turned a quarter to the left, with the EXIF orientation 6 that tells a
// reader to turn it back to the right before showing it.
void writeTurnedJpeg(const QString &path, const QImage &shown)
{
    // A failed QVERIFY returns from this helper alone; the test is marked as failed, but the
    // calling function carries on.
    QVERIFY(shown.transformed(QTransform().rotate(-90)).save(path, "JPEG", 95));
    auto image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();
    // The EXIF standard stores the orientation as a 16-bit value, and Exiv2 takes the type of the
    // tag from the type assigned, hence the explicit uint16_t.
    image->exifData()["Exif.Image.Orientation"] = uint16_t(6);
    image->writeMetadata();
}

} // namespace

class TestContentExtractor : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The folder is shared by the tests of this class and removed with it, so each test picks file
    // names or a subfolder that others do not use.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Default limits, and time enough for text recognition and PDFs on a test machine
    // under any load.
    static ContentExtractor extractor()
    {
        // Only the time is widened. The PDF reader keeps the memory limit of pdfLimits, so these
        // tests run under the same cap as the default.
        return ContentExtractor(ContentLimits(), TextRecognizer(TextRecognizer::defaultHelperPath(), std::chrono::minutes(5)),
                                ReaderHelper(ReaderHelper::defaultPath(),
                                             {std::chrono::minutes(5), ContentExtractor::pdfLimits().memoryBytes}));
    }
    static QUrl url(const QString &path) { return QUrl::fromLocalFile(path); }

private slots:
    // Exiv2 asks for its XMP parser to be initialised before several threads use the library.
    // QTest calls this slot once, before the first test.
    void initTestCase() { Exiv2::XmpParser::initialize(); }

    // The first three pages, each followed by a line feed, cut at 3,000 characters; pages
    // without text add nothing; what cannot be opened gives nothing.
    void pdf_data()
    {
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<double>("kept"); // the part of the file that is kept
        QTest::addColumn<QString>("expected");

        // The blank second page uses up one of the three places, so "Delta" is not read, and it
        // adds no line feed of its own.
        QTest::newRow("three of four pages")
            << QStringList{"Alpha", "", "Gamma", "Delta", "Epsilon"} << 1.0 << "Alpha\nGamma\n";
        QTest::newRow("no text on any page") << QStringList{"", ""} << 1.0 << "";
        // Half the file is gone, and with it the end, where a PDF normally keeps the table that
        // locates its objects. No partial text is expected.
        QTest::newRow("truncated file") << QStringList{wordsOfLength(2000)} << 0.5 << "";
        QTest::newRow("empty file") << QStringList{"Alpha"} << 0.0 << "";
    }

    void pdf()
    {
        QFETCH(QStringList, pages);
        QFETCH(double, kept);
        QFETCH(QString, expected);
        // The row's name becomes the file name, so the rows do not overwrite each other's files.
        const QString file = path(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
        writeTestPdf(file, pages);
        // A factor of 1.0 leaves the file as written, 0.5 cuts it in half and 0.0 empties it.
        QVERIFY(QFile::resize(file, qint64(QFileInfo(file).size() * kept)));
        const ContentSignals content = extractor().extract(url(file));
        QCOMPARE(content.textSnippet, expected);
        QCOMPARE(content.ext, QStringLiteral("pdf"));
    }

    // Hostile or broken documents end soon, with nothing read, in the reading helper and
    // within its limits: a page of endless text operators (the whole document within a
    // time limit of one second), 2,000 pages, a picture that claims 20,000 by 20,000
    // pixels, garbage after a PDF header, and a memory limit too small to read in.
    void hostileDocumentsEndSoonWithNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<qint64>("memory");
        // The one row with a limit of a second; the others get 300 seconds, so that running out of
        // time is not what they are about.
        QTest::newRow("endless text operators") << "heavy.pdf" << 1 << ContentExtractor::pdfLimits().memoryBytes;
        QTest::newRow("2,000 pages") << "pages.pdf" << 300 << ContentExtractor::pdfLimits().memoryBytes;
        QTest::newRow("20,000 by 20,000 pixels") << "huge.png" << 300 << ContentExtractor::pdfLimits().memoryBytes;
        QTest::newRow("garbage after the header") << "garbage.pdf" << 300 << ContentExtractor::pdfLimits().memoryBytes;
        // Eight shifted by 20 bits is 8,388,608 bytes. The cast gives the value the column's type,
        // which QTest checks as each value is added. The document itself is an ordinary one-page
        // PDF, so the memory limit is what leaves it unread.
        QTest::newRow("memory limit too small") << "small.pdf" << 300 << (qint64(8) << 20);
    }
    void hostileDocumentsEndSoonWithNothing()
    {
        QFETCH(QString, name);
        QFETCH(int, seconds);
        QFETCH(qint64, memory);
        const QString file = path(QStringLiteral("hostile/") + name);
        // The folder is made up front for the writers below that are handed just a path.
        QDir().mkpath(path(QStringLiteral("hostile")));
        if (name == QLatin1String("heavy.pdf"))
            writeHeavyPdf(file, 1'000'000);
        else if (name == QLatin1String("pages.pdf"))
            writeDrawingOnlyPdf(file, 2000);
        else if (name == QLatin1String("huge.png"))
            QVERIFY(PreviewFiles::writeBlankPng(file, 20'000, 20'000));
        else if (name == QLatin1String("garbage.pdf"))
            QVERIFY(writeFile(file, "%PDF-1.7\n" + QByteArray(200'000, '\x9c')));
        else
            writeTestPdf(file, {QStringLiteral("Alpha")});
        // Built for each row, because the time and memory limits are part of the case.
        const ContentExtractor limited(ContentLimits(), TextRecognizer(TextRecognizer::defaultHelperPath(), std::chrono::minutes(5)),
                                       ReaderHelper(ReaderHelper::defaultPath(), {std::chrono::seconds(seconds), memory}));
        QElapsedTimer clock;
        clock.start();
        const ContentSignals content = limited.extract(url(file));
        QCOMPARE(content.textSnippet, QString());
        QVERIFY(content.imageTags.isEmpty());
        // Read in this process, the heavy page takes minutes.
        if (seconds == 1)
            QVERIFY2(clock.elapsed() < 21'000, qPrintable(QString::number(clock.elapsed())));
        // Checked once and without waiting: the helper must already be gone when extract returns,
        // also after it ran into a limit.
        QCOMPARE(runningReaders(), 0);
    }

    // A cancel kills the helper reading a PDF at once, whatever its limits.
    void cancelEndsThePdfReader()
    {
        // The default test extractor allows five minutes, so a return within one minute shows that
        // the cancel, and not a time limit, ended the read.
        const QString file = path(QStringLiteral("cancelled-heavy.pdf"));
        writeHeavyPdf(file, 1'000'000);
        CancelToken cancel;
        // The token is captured by copy and still reaches the extractor, because copies share one
        // cancelled state. The loop waits up to 3,000 times 10 ms, 30 seconds, for a helper to
        // appear.
        std::thread canceller([cancel] {
            for (int i = 0; i < 3000 && runningReaders() == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // A little more time lets the helper get into the document, so that the cancel meets
            // it at work and not as it starts.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            cancel.cancel();
        });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(extractor().extract(url(file), cancel).textSnippet, QString());
        // Taken before the join, so that waiting for the other thread is not counted.
        const qint64 took = clock.elapsed();
        canceller.join();
        QVERIFY2(took < 60'000, qPrintable(QString::number(took)));
        QCOMPARE(runningReaders(), 0);
    }

    // A picture's labels come from the labeler with its thumbnail, at most 8; there are
    // none without a labeler, and none for what is not a picture.
    void imageLabelsComeFromTheLabeler()
    {
        const QString picture = path(QStringLiteral("labelled/beach.png"));
        QDir().mkpath(path(QStringLiteral("labelled")));
        // No words in it, so the labels are the subject here and text recognition has nothing to
        // find.
        QVERIFY(wordsImage(QString(), QSize(3000, 1000)).save(picture));
        const QString text = path(QStringLiteral("labelled/notes.txt"));
        QVERIFY(writeFile(text, "sea and sand"));
        QList<QSize> seen;
        // Returns ten labels, two more than are kept, and notes the size of each picture it gets,
        // which also counts its calls.
        const ContentExtractor::ImageLabeler labeler = [&seen](const QImage &thumbnail, const CancelToken &) {
            seen.append(thumbnail.size());
            QStringList labels;
            for (int i = 1; i <= 10; ++i)
                labels.append(QStringLiteral("label %1").arg(i));
            return labels;
        };
        const ContentSignals labelled = extractor().extract(url(picture), CancelToken(), labeler);
        QCOMPARE(labelled.imageTags.size(), 8);
        QCOMPARE(labelled.imageTags.first(), QStringLiteral("label 1"));
        // The 3,000 by 1,000 picture is scaled until its longer side is 1,024; the other becomes
        // 1000 × 1024 / 3000 = 341.3, so 341.
        QCOMPARE(seen, QList<QSize>{QSize(1024, 341)});
        QVERIFY(extractor().extract(url(picture)).imageTags.isEmpty());
        QVERIFY(extractor().extract(url(text), CancelToken(), labeler).imageTags.isEmpty());
        // Still the one call from the first extraction: for the text file the labeler was not
        // asked at all, rather than asked and its labels dropped.
        QCOMPARE(seen.size(), 1);
    }

    // A first page of 5,000 characters gives exactly 3,000 of them, and the second page is
    // not read.
    void pdfLongFirstPage()
    {
        // The capital extension is deliberate to the case: a PDF has to be recognised whatever the
        // case of its ending.
        const QString file = path(QStringLiteral("long.PDF"));
        const QString first = wordsOfLength(5000);
        writeTestPdf(file, {first, QStringLiteral("SECONDPAGE")});
        const QString snippet = extractor().extract(url(file)).textSnippet;
        // The text is plain ASCII, so characters and code units agree. The first page has 5,000 of
        // them and fills the limit alone.
        QCOMPARE(Text::graphemeCount(snippet), 3000);
        QVERIFY(snippet.startsWith(QStringLiteral("w0001 w0002 w0003")));
        QVERIFY(!snippet.contains(QStringLiteral("SECONDPAGE")));
    }

    // Text recognised in images, the orientation of the file applied first.
    void imageText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("words") << "words.png" << "INVOICE 4471";
        QTest::newRow("blank") << "blank.png" << "";
        // Without the orientation applied, recognition would get the words lying on their side.
        QTest::newRow("turned by its EXIF orientation") << "turned.jpg" << "RECEIPT 2024";
        QTest::newRow("no reader for the format") << "photo.heic" << "";
    }

    void imageText()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QString file = path(name);
        if (name == QLatin1String("words.png")) {
            QVERIFY(wordsImage(expected).save(file));
        } else if (name == QLatin1String("blank.png")) {
            QImage blank(800, 600, QImage::Format_RGB32);
            blank.fill(Qt::white);
            QVERIFY(blank.save(file));
        } else if (name == QLatin1String("turned.jpg")) {
            writeTurnedJpeg(file, wordsImage(expected));
        } else {
            // These bytes are no picture of any kind. The extraction has to end with an empty
            // snippet and not with an error.
            QVERIFY(writeFile(file, QByteArray(4096, 'h')));
        }
        const ContentSignals content = extractor().extract(url(file));
        QCOMPARE(content.textSnippet, expected);
        // No labeler was passed, so text found in a picture must not turn up as labels.
        QVERIFY(content.imageTags.isEmpty());
    }

    // The picture handed to recognition: turned as shown, its longest side at most 1024.
    void thumbnail_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QSize>("expected");
        // The limit only shrinks: a picture below it is not enlarged.
        QTest::newRow("small stays") << "small.png" << QSize(300, 200) << QSize(300, 200);
        QTest::newRow("wide") << "wide.png" << QSize(3000, 1000) << QSize(1024, 341);
        // Stored as 1,200 by 400, shown as 400 by 1,200, and then scaled by 1024 / 1200 to 341 by
        // 1,024. Ignoring the orientation would give the two numbers the other way round.
        QTest::newRow("turned") << "turned.jpg" << QSize(1200, 400) << QSize(341, 1024);
    }

    void thumbnail()
    {
        QFETCH(QString, name);
        QFETCH(QSize, stored);
        QFETCH(QSize, expected);
        const QString file = path(QStringLiteral("thumb-") + name);
        // writeTurnedJpeg takes the picture as shown and turns it before saving, so the size is
        // swapped here to end up with the stored size of the row.
        if (name.endsWith(QLatin1String(".jpg")))
            writeTurnedJpeg(file, wordsImage(QStringLiteral("X"), stored.transposed()));
        else
            QVERIFY(wordsImage(QStringLiteral("X"), stored).save(file));
        QCOMPARE(ContentExtractor().thumbnail(QFile::encodeName(file)).size(), expected);
    }

    // Strict UTF-8 from the first bytes: a character cut by the byte limit is left out, any
    // other byte that is not UTF-8 gives nothing.
    void textSnippet_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("byteLimit");
        QTest::addColumn<int>("maxCharacters");
        QTest::addColumn<QString>("expected");

        // Three and four bytes long in UTF-8, so a limit can fall after the first, second or third
        // byte of a character.
        const QByteArray euro = "\xE2\x82\xAC";
        const QByteArray face = "\xF0\x9F\x98\x80";
        // The letters fill 8,191 bytes and the limit takes in one byte of the euro sign, which is
        // left out. The character limit of 10,000 is set high so that it plays no part.
        QTest::newRow("cut inside a 3-byte character at 8,192")
            << QByteArray(8191, 'a') + euro + "tail" << 8192 << 10000 << QString(8191, u'a');
        QTest::newRow("whole character at the limit") << "ab" + euro + "cd" << 5 << 100 << "ab€";
        QTest::newRow("4-byte character cut after 1") << "ab" + face << 3 << 100 << "ab";
        QTest::newRow("4-byte character cut after 3") << "ab" + face << 5 << 100 << "ab";
        QTest::newRow("Latin-1") << QByteArray("caf\xE9 cr\xE8me") << 8192 << 100 << "";
        // The 13 bytes read end inside the euro sign, which alone would be forgiven, but the
        // invalid byte near the start still voids the whole text.
        QTest::newRow("invalid byte before the cut") << "a\xFF" + QByteArray(10, 'b') + euro << 13 << 100 << "";
        // A continuation byte does not begin a character, so it is not the start of one cut by the
        // limit, even though it is the last byte read.
        QTest::newRow("lone continuation byte at the limit") << QByteArray("abc\x80") << 4 << 100 << "";
        // The same kind of broken ending as above, but the file stops far below the limit. The
        // limit did not cut the character, so it counts as invalid.
        QTest::newRow("incomplete character at the end of a short file") << "ab" + euro.left(2) << 8192 << 100 << "";
        QTest::newRow("empty file") << QByteArray() << 8192 << 100 << "";
        // Two characters are allowed, and each accented letter is two code units. The result has
        // four units, with no accent split from its letter.
        QTest::newRow("characters, not code units")
            << QStringLiteral("e\u0301e\u0301e\u0301x").toUtf8() << 8192 << 2 << QStringLiteral("e\u0301e\u0301");
    }

    void textSnippet()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, byteLimit);
        QFETCH(int, maxCharacters);
        QFETCH(QString, expected);
        const QString file = path(QStringLiteral("snippet.txt"));
        QVERIFY(writeFile(file, bytes));
        ContentLimits limits;
        limits.textFileByteLimit = byteLimit;
        limits.maxTextCharacters = maxCharacters;
        // Called directly, so the file name plays no part in how the bytes are read.
        QCOMPARE(ContentExtractor(limits).readTextSnippet(QFile::encodeName(file)), expected);
    }

    void folderSummary_data()
    {
        QTest::addColumn<QStringList>("entries"); // a trailing "/" makes a folder, "@" a link to one
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty") << QStringList{} << "Folder containing 0 items.";
        QTest::newRow("one file") << QStringList{"x.txt"} << "Folder containing 1 item. File types: 1 txt. Names: x.txt";
        // Names are sorted with capitals before small letters, so "Raw/" comes before "a.JPG".
        // Extensions are counted without regard to case, which makes two of jpg, and the larger
        // count comes first.
        QTest::newRow("subfolder, types, names")
            << QStringList{"notes", "b.jpg", "Raw/", "a.JPG"}
            << "Folder containing 4 items. 1 subfolder. File types: 2 jpg, 1 no extension. Names: Raw/, a.JPG, "
               "b.jpg, notes";
        // Of the five entries made, the two that begin with a dot are missing from the total, the
        // subfolders, the types and the names.
        QTest::newRow("hidden entries are neither counted nor named")
            << QStringList{".git/", ".hidden.txt", "a/", "b/", "c.txt"}
            << "Folder containing 3 items. 2 subfolders. File types: 1 txt. Names: a/, b/, c.txt";
        // The link points to a folder but counts as an item without an extension, not as a
        // subfolder, and is named without a slash. With one of each type, the types are listed by
        // name.
        QTest::newRow("equal counts by name, a link is not followed")
            << QStringList{"z.png", "y.md", "linked@"}
            << "Folder containing 3 items. File types: 1 md, 1 no extension, 1 png. Names: linked, y.md, z.png";
        QStringList hundred;
        QStringList thirty;
        for (int i = 0; i < 50; ++i) {
            hundred << QStringLiteral("a%1.png").arg(i, 2, 10, QLatin1Char('0'))
                    << QStringLiteral("b%1.txt").arg(i, 2, 10, QLatin1Char('0'));
            // The last two entries are the pair just added, so this picks its "a" file. Sorted by
            // name, the 50 "a" files come before the "b" files: the first 60 entries hold 50 png
            // and 10 txt, and the first 30 names are all "a" files, although the total still says
            // 100.
            if (i < 30)
                thirty << hundred[hundred.size() - 2];
        }
        QTest::newRow("100 entries: 60 examined, 30 named")
            << hundred << "Folder containing 100 items. File types: 50 png, 10 txt. Names: " + thirty.join(", ");
    }

    void folderSummary()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, expected);
        // A folder for each row, named after it, so that entries of one row are not counted in
        // another. The target of the link lies outside these folders.
        const QString folder = path(QStringLiteral("folders/") + QTest::currentDataTag());
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QDir().mkpath(path(QStringLiteral("elsewhere"))));
        for (const QString &entry : entries) {
            if (entry.endsWith(u'/'))
                QVERIFY(QDir().mkpath(folder + u'/' + entry));
            else if (entry.endsWith(u'@'))
                QVERIFY(QFile::link(path(QStringLiteral("elsewhere")), folder + u'/' + entry.chopped(1)));
            else
                QVERIFY(writeFile(folder + u'/' + entry, "x"));
        }
        const ContentSignals content = extractor().extract(url(folder));
        QVERIFY(content.isDirectory);
        QCOMPARE(content.textSnippet, expected);
    }

    // What decides how an item is read, and what every record holds.
    void kinds_data()
    {
        // Each file holds the same five letters, so the name alone makes the difference between a
        // snippet and none.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("snippet");
        QTest::newRow("text") << "Notes.TXT" << "txt" << "hello";
        QTest::newRow("source code") << "main.c" << "c" << "hello";
        // The extension starts at the last dot, not the first.
        QTest::newRow("markdown") << "read.me.md" << "md" << "hello";
        QTest::newRow("unknown extension") << "data.qqzx" << "qqzx" << "";
        QTest::newRow("no extension") << "README" << "" << "";
        QTest::newRow("neither PDF, image nor text") << "archive.zip" << "zip" << "";
        // The ending sends the file to the picture reader, which cannot decode it. It is not read
        // as text instead, or "hello" would appear.
        QTest::newRow("image that is not one") << "fake.png" << "png" << "";
        QTest::newRow("PDF that is not one") << "fake.pdf" << "pdf" << "";
    }

    void kinds()
    {
        QFETCH(QString, name);
        QFETCH(QString, ext);
        QFETCH(QString, snippet);
        const QString file = path(QStringLiteral("kinds/") + name);
        QVERIFY(writeFile(file, "hello"));
        const ContentSignals content = extractor().extract(url(file));
        QCOMPARE(content.fileName, name);
        QCOMPARE(content.ext, ext);
        QCOMPARE(content.textSnippet, snippet);
        QVERIFY(!content.isDirectory);
    }

    // A pipe named like a text file would block a reader for good; a path that is gone
    // gives the name alone.
    void notRegularFiles()
    {
        const QString pipe = path(QStringLiteral("pipe.txt"));
        // Opening a pipe for reading normally waits until something opens it for writing, and
        // nothing here does. A reader that did not check the kind of file first would hang the
        // test.
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QCOMPARE(extractor().extract(url(pipe)).textSnippet, QString());
        const ContentSignals gone = extractor().extract(url(path(QStringLiteral("gone.txt"))));
        QCOMPARE(gone.fileName, QStringLiteral("gone.txt"));
        QCOMPARE(gone.textSnippet, QString());
    }

    // Once cancelled, nothing more is read.
    void cancelled()
    {
        // The same kind of PDF gives "Alpha" when it is read, so the empty snippet comes from the
        // token, cancelled before the call.
        const QString file = path(QStringLiteral("cancelled.pdf"));
        writeTestPdf(file, {QStringLiteral("Alpha")});
        CancelToken cancel;
        cancel.cancel();
        QCOMPARE(extractor().extract(url(file), cancel).textSnippet, QString());
    }
};

// Drawing text with QPainter needs a GUI application object for the fonts, so the variant without
// one would not do here.
QTEST_MAIN(TestContentExtractor)
#include "tst_contentextractor.moc"
