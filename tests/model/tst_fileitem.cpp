/*
 * Checks the record kept for each file: its name, url and canonical key, equality, and the loading
 * of metadata, along with the file kinds and the rule for which metadata an action needs. The path
 * tests work on real files and symbolic links in one temporary folder that all tests share, so a
 * file made by one test is still there for the next. Expected keys are built from root(), the
 * folder's path with links resolved. The kind and needs tests are plain tables and touch no files.
 * The code relies on POSIX calls and on a file system that tells names apart by their exact bytes.
 */
#include "model/FileItem.h"
#include "model/FileKind.h"
#include "model/MetadataNeed.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <thread>
#include <vector>

#include <unistd.h>

class TestFileItem : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The temporary folder may itself lie behind a link. Keys have links resolved, so a comparison
    // with the unresolved path would fail there.
    QString root() const { return QDir(m_dir.path()).canonicalPath(); }

    static FileItem item(const QUrl &url)
    {
        return FileItem(QUuid::createUuid(), url, std::nullopt, std::nullopt, std::nullopt,
                        FileItem::distantPast(), false, false);
    }

    // Creates the file, or empties one that exists. On failure QVERIFY marks the test as failed
    // but returns only from this helper, so the calling test goes on.
    static void touch(const QString &path)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void recordTakesNameFromUrlAndKeepsKeyInStep()
    {
        touch(root() + "/a.txt");
        // The folder "sub" does not exist. The ".." is worked out on the text, so the key still
        // comes out as the plain path to a.txt.
        FileItem file = item(QUrl::fromLocalFile(root() + "/sub/../a.txt"));
        QCOMPARE(file.originalName, QStringLiteral("a.txt"));
        QCOMPARE(file.currentName, file.originalName);
        QCOMPARE(file.canonicalKey(), root() + "/a.txt");

        // Moving the record changes its key, never its names.
        file.currentName = QStringLiteral("edited");
        file.setUrl(QUrl::fromLocalFile(root() + "/b.txt"));
        QCOMPARE(file.canonicalKey(), root() + "/b.txt");
        QCOMPARE(file.originalName, QStringLiteral("a.txt"));
        QCOMPARE(file.currentName, QStringLiteral("edited"));

        const FileItem named(QUuid::createUuid(), QUrl::fromLocalFile(root() + "/a.txt"), QStringLiteral("given"),
                             std::nullopt, std::nullopt, FileItem::distantPast(), false, false);
        // A name passed in wins over the last part of the url, which would be "a.txt", and it
        // fills both name fields.
        QCOMPARE(named.originalName, QStringLiteral("given"));
        QCOMPARE(named.currentName, QStringLiteral("given"));
    }

    // A record made from its path text makes the url on first use: the same url and bytes as
    // a record made from the url, and one url object however many threads ask at once.
    void urlFromPathText()
    {
        // Characters with a meaning in urls: "%41" must stay three characters and not turn into
        // "A", and "#" and "?" must not cut the path short.
        const QStringList paths{"/a/plain.jpg", "/a/100%.txt", "/a/%41.txt", "/a/x#y?z.txt", "/a/two  spaces",
                                "/a/caf\u00e9 \u2603.txt", "/a/[1]{2};=&+$,@'!*().txt", "/a/back\\slash"};
        QList<FileItem> items;
        for (const QString &path : paths) {
            items << FileItem(QUuid::createUuid(), path, path, path.mid(path.lastIndexOf(u'/') + 1), std::nullopt,
                              std::nullopt, FileItem::distantPast(), false, false);
        }
        const QList<FileItem> copies = items; // shares the items with the threads below
        // One list per thread, so the threads share only the items they read. All eight are made
        // before the threads start, because each thread keeps a reference to its own list.
        std::vector<std::vector<const QUrl *>> seen(8);
        std::vector<std::thread> threads;
        for (auto &urls : seen) {
            threads.emplace_back([&copies, &urls] {
                for (const FileItem &item : copies)
                    urls.push_back(&item.url());
            });
        }
        // All threads must be done before their lists are read below.
        for (std::thread &thread : threads)
            thread.join();
        for (qsizetype i = 0; i < paths.size(); ++i) {
            for (const auto &urls : seen)
                QCOMPARE(urls[size_t(i)], seen[0][size_t(i)]);
            const FileItem &item = copies[i];
            QCOMPARE(item.url(), QUrl::fromLocalFile(paths[i]));
            QCOMPARE(item.nativePath(), NativePath::fromUrl(QUrl::fromLocalFile(paths[i])));
            QVERIFY(!item.hasUndecodablePath());
            FileItem copy = item; // takes the url made
            QCOMPARE(copy.url(), item.url());
            QCOMPARE(copy, item);
            // url() hands out a reference, so setUrl() can be given the very url it is about to
            // replace and must not lose it on the way.
            copy.setUrl(copy.url()); // its own url given back
            QCOMPARE(copy.url(), item.url());
            QCOMPARE(copy.path(), paths[i]);
        }
    }

    void canonicalKeys_data()
    {
        // Paths relative to the temporary folder; "<root>" stands for it in the key.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        // "..", then the link: ".." is text, so "link/.." is the folder holding the link,
        // not the parent of the link's target.
        QTest::newRow("link") << "link/photo.jpg" << "<root>/real/photo.jpg";
        QTest::newRow("dot-dot before link") << "real/../link/photo.jpg" << "<root>/real/photo.jpg";
        QTest::newRow("dot-dot after link") << "link/../real/photo.jpg" << "<root>/real/photo.jpg";
        // Links are followed until none is left: link2 leads to link, and link leads to real.
        QTest::newRow("link to a link") << "link2/photo.jpg" << "<root>/real/photo.jpg";
        QTest::newRow("relative link to a file") << "real/alias.jpg" << "<root>/real/photo.jpg";
        // The part that exists is resolved and the missing rest is added as written, so a file not
        // there yet has a usable key.
        QTest::newRow("missing under a link") << "link/gone/x.jpg" << "<root>/real/gone/x.jpg";
        QTest::newRow("missing") << "nowhere/./x.jpg" << "<root>/nowhere/x.jpg";
        // The link is followed although its target does not exist, so the key names the target and
        // not the link.
        QTest::newRow("dangling link kept") << "dangling" << "<root>/missing-target";
        // The link points to itself. Following it has to end, and the key is then the link's own
        // path.
        QTest::newRow("loop stops") << "loop" << "<root>/loop";
        // No folder named REAL exists here, so the path is treated as missing and keeps the case
        // it was written in.
        QTest::newRow("case kept") << "REAL/Photo.JPG" << "<root>/REAL/Photo.JPG";
        QTest::newRow("trailing slash") << "real/" << "<root>/real";
    }
    void canonicalKeys()
    {
        QFETCH(QString, path);
        QFETCH(QString, key);
        const QString r = root();
        // The function runs once per row in the same folder, so the first row builds the tree and
        // later rows find it.
        if (!QFileInfo::exists(r + "/real")) {
            QVERIFY(QDir(r).mkdir("real"));
            touch(r + "/real/photo.jpg");
            QVERIFY(QFile::link(r + "/real", r + "/link"));
            // A relative target is read from the folder that holds the link, so "link" here means
            // the one just made in the root. The alias below works the same way inside real.
            QVERIFY(QFile::link("link", r + "/link2"));
            QVERIFY(QFile::link("photo.jpg", r + "/real/alias.jpg"));
            QVERIFY(QFile::link(r + "/missing-target", r + "/dangling"));
            QVERIFY(QFile::link(r + "/loop", r + "/loop"));
        }
        QCOMPARE(FileItem::canonicalKeyOf(QUrl::fromLocalFile(r + "/" + path)),
                 QString(key).replace("<root>", r));
    }

    void keyIsExactText()
    {
        // ext4 keeps "é" and "e" + combining acute as two different files: so do the keys.
        const QString nfc = root() + QString::fromUtf8("/caf\u00e9");
        const QString nfd = root() + QString::fromUtf8("/cafe\u0301");
        touch(nfc);
        touch(nfd);
        // Confirms that the disk really holds two files before their keys are compared. The count
        // covers every name starting with "caf" in the shared folder, so a test that adds another
        // such file must come later in the class.
        QCOMPARE(QDir(root()).entryList({"caf*"}).size(), 2);
        QVERIFY(FileItem::canonicalKeyOf(QUrl::fromLocalFile(nfc)) != FileItem::canonicalKeyOf(QUrl::fromLocalFile(nfd)));
        // The key is not normalised: the combining form comes back exactly as it went in.
        QCOMPARE(FileItem::canonicalKeyOf(QUrl::fromLocalFile(nfd)), nfd);
    }

    void undecodablePathIsMarkedAndKeptApart()
    {
        const QByteArray folder = QFile::encodeName(root());
        const QByteArray latin1 = folder + "/caf\xe9.txt";   // "café" in Latin-1
        const QByteArray other = folder + "/caf\xe8.txt";    // "cafè" in Latin-1
        for (const QByteArray &path : {latin1, other}) {
            // Opened with fopen because these names are raw bytes that are not valid UTF-8, and
            // QFile would take the name as a QString.
            FILE *f = fopen(path.constData(), "w");
            QVERIFY(f);
            fclose(f);
        }
        const FileItem a = item(NativePath::toUrl(latin1));
        const FileItem b = item(NativePath::toUrl(other));
        QVERIFY(a.hasUndecodablePath());
        // The original bytes must come back unchanged, or the file could no longer be opened or
        // renamed. The access() call below proves that they still lead to it.
        QCOMPARE(a.nativePath(), latin1);
        QVERIFY(QFile::exists(QFile::decodeName(folder)) && ::access(a.nativePath().constData(), F_OK) == 0);
        QVERIFY(a.canonicalKey() != b.canonicalKey());
        // The byte that cannot be decoded is written as an escape, E9 here and E8 for the other
        // file. Both names show the same replacement character, so the keys must be what tells
        // them apart.
        QVERIFY(a.canonicalKey().endsWith(QStringLiteral("/caf%E9.txt")));
        QCOMPARE(a.originalName, QString::fromUtf8("caf\uFFFD.txt"));

        // A decodable file whose name spells the escape is still another file.
        const FileItem spelled = item(QUrl::fromLocalFile(root() + "/caf%E9.txt"));
        QVERIFY(!spelled.hasUndecodablePath());
        QVERIFY(spelled.canonicalKey() != a.canonicalKey());
    }

    void equalityComparesLoadedAndTypedFields()
    {
        const QUuid id = QUuid::createUuid();
        const QUrl url = QUrl::fromLocalFile(root() + "/a.txt");
        const FileItem base(id, url, std::nullopt, std::nullopt, std::nullopt, FileItem::distantPast(), false, false);
        FileItem copy = base;
        QVERIFY(copy == base);
        copy.aiName = QStringLiteral("Beach");
        QVERIFY(!(copy == base));
        // Starts again from the base before each change, so that each inequality comes from one
        // field alone.
        copy = base;
        copy.manualName = QStringLiteral("x");
        QVERIFY(!(copy == base));
        copy = base;
        // Present but empty properties are not the same as none: the first means loaded, the
        // second not loaded yet.
        copy.imageProperties = ImageProperties{};
        QVERIFY(!(copy == base));
    }

    void folderAndPackage()
    {
        FileItem folder = item(QUrl::fromLocalFile(root() + "/Photos.2024"));
        folder.isDirectory = true;
        // A folder is a directory that is not a package, so isFolder() changes its answer when the
        // package flag is set.
        QVERIFY(folder.isFolder());
        folder.isPackage = true;
        QVERIFY(!folder.isFolder());
        // In the filter a package is still a folder, because it is a directory.
        QCOMPARE(FileKinds::forExtension(QStringLiteral("app"), folder.isDirectory), FileKind::folder);
    }

    void metadataIsLoadedAtMostOnce()
    {
        int audioReads = 0;
        int imageReads = 0;
        // Stands in for the real readers and counts its calls, audio first and image second. The
        // file on disk plays no part in the result.
        const MetadataSource counting{
            [&](const QUrl &) { ++audioReads; return AudioTags{}; },
            [&](const QUrl &) { ++imageReads; ImageProperties p; p.iso = 100; return p; },
        };
        FileItem file = item(QUrl::fromLocalFile(root() + "/a.txt"));
        // An AI name is not something a reader can supply, so this need alone loads nothing and
        // leaves the name unset.
        file.loadMetadata({MetadataNeed::aiName}, counting);
        QVERIFY(!file.audioTags && !file.imageProperties && !file.aiName);
        file.loadMetadata({MetadataNeed::imageProperties}, counting);
        // The image part is loaded already, so this call reads only the audio tags and the next
        // call reads nothing. That leaves one read of each.
        file.loadMetadata({MetadataNeed::imageProperties, MetadataNeed::audioTags}, counting);
        file.loadMetadata({MetadataNeed::imageProperties, MetadataNeed::audioTags}, counting);
        QCOMPARE(imageReads, 1);
        QCOMPARE(audioReads, 1);
        QCOMPARE(file.imageProperties->iso, std::optional<qint64>(100));
        // Loaded but empty still counts as loaded.
        QCOMPARE(*file.audioTags, AudioTags{});
    }

    void textFileGivesEveryFieldAbsent()
    {
        const QString path = root() + "/notes.txt";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a photo, not a song\n");
        // Closing writes the buffered text to disk before the readers open the file.
        file.close();
        FileItem record = item(QUrl::fromLocalFile(path));
        record.loadMetadata({MetadataNeed::imageProperties, MetadataNeed::audioTags});
        // With no source passed, the built-in readers run. A file they can make nothing of still
        // ends with values that are present but empty, so it will not be read again.
        QCOMPARE(record.imageProperties, std::optional(ImageProperties{}));
        QCOMPARE(record.audioTags, std::optional(AudioTags{}));
    }

    void kinds_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("isDirectory");
        QTest::addColumn<QString>("kind");
        QTest::newRow("upper-case JPG") << "JPG" << false << "image";
        QTest::newRow("no extension") << "" << false << "other";
        QTest::newRow("md") << "md" << false << "document";
        QTest::newRow("pages") << "pages" << false << "document";
        // Both docx and epub files are zip containers inside, but they are sorted by what they are
        // used for.
        QTest::newRow("docx is no zip") << "docx" << false << "document";
        QTest::newRow("epub is no zip") << "epub" << false << "document";
        QTest::newRow("pdf") << "pdf" << false << "document";
        QTest::newRow("zip") << "zip" << false << "archive";
        // Only the last extension is passed in, so "gz" alone has to be enough for an archive.
        QTest::newRow("tar.gz") << "gz" << false << "archive";
        QTest::newRow("dmg") << "dmg" << false << "archive";
        QTest::newRow("unknown") << "xyz" << false << "other";
        QTest::newRow("mp3") << "mp3" << false << "audio";
        QTest::newRow("mov") << "mov" << false << "video";
        QTest::newRow("ts stream over translation") << "ts" << false << "video";
        QTest::newRow("heic") << "heic" << false << "image";
        // The directory flag decides before the extension is looked at, so "2024" is not treated
        // as an unknown type.
        QTest::newRow("folder") << "2024" << true << "folder";
    }
    void kinds()
    {
        QFETCH(QString, extension);
        QFETCH(bool, isDirectory);
        QFETCH(QString, kind);
        QCOMPARE(FileKinds::rawValue(FileKinds::forExtension(extension, isDirectory)), kind);
    }

    void kindsAreCachedByLowerCaseAndRawValuesAreExact()
    {
        QCOMPARE(KindCache::shared().kind(QStringLiteral("png")), FileKind::image);
        QCOMPARE(FileKinds::forExtension(QStringLiteral("PNG"), false), FileKind::image);
        QCOMPARE(FileKinds::fromRawValue(QStringLiteral("image")), std::optional(FileKind::image));
        // Extensions match in either case, but raw values must match exactly, so "Image" gives no
        // kind.
        QVERIFY(!FileKinds::fromRawValue(QStringLiteral("Image")));
        QCOMPARE(FileKinds::all().size(), 7);
        QCOMPARE(FileKinds::title(FileKind::archive), QStringLiteral("Archives"));
        QCOMPARE(FileKinds::symbolName(FileKind::audio), QStringLiteral("music.note"));
    }

    void needs_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<qint64>("dateSource");
        QTest::addColumn<QStringList>("needs");
        const int custom = int(RenameActionType::customFormat);
        QTest::newRow("file name only") << custom << QStringList{"File Name"} << qint64(0) << QStringList{};
        QTest::newRow("camera model") << custom << QStringList{"File Name", "Camera Model"} << qint64(0)
                                      << QStringList{"image"};
        QTest::newRow("ai name") << custom << QStringList{"AI Name"} << qint64(0) << QStringList{"ai"};
        QTest::newRow("music field") << custom << QStringList{"Track NO"} << qint64(0) << QStringList{"audio"};
        // The music and image formats need their metadata by kind alone, even with no field in the
        // format.
        QTest::newRow("music format, no music field") << int(RenameActionType::musicFormat) << QStringList{}
                                                      << qint64(0) << QStringList{"audio"};
        QTest::newRow("image format") << int(RenameActionType::imageFormat) << QStringList{} << qint64(0)
                                      << QStringList{"image"};
        // A date format with source 4, the photo date, needs the image data even when its format
        // is empty. A custom format needs it only if it also has a date field, as the next two
        // rows show.
        QTest::newRow("date format, photo date, empty format") << int(RenameActionType::dateFormat)
                                                              << QStringList{} << qint64(4) << QStringList{"image"};
        QTest::newRow("custom, photo date, date field") << custom << QStringList{"Year"} << qint64(4)
                                                       << QStringList{"image"};
        QTest::newRow("custom, photo date, no date field") << custom << QStringList{"File Name"} << qint64(4)
                                                          << QStringList{};
        QTest::newRow("custom, file date, date field") << custom << QStringList{"Year"} << qint64(1)
                                                      << QStringList{};
        // A leading "=" marks literal text in this table. The words "Camera Model" typed as text
        // must not cause a read.
        QTest::newRow("literal is no field") << custom << QStringList{"=Camera Model"} << qint64(0)
                                             << QStringList{};
    }
    void needs()
    {
        QFETCH(int, type);
        QFETCH(QStringList, fields);
        QFETCH(qint64, dateSource);
        QFETCH(QStringList, needs);
        RenameAction action;
        action.type = RenameActionType(type);
        action.dateFormatType = dateSource;
        for (const QString &field : fields) {
            action.format.append(field.startsWith('=') ? FormatToken::literal(field.mid(1))
                                                       : FormatToken::metadata(field));
        }
        MetadataNeeds expected;
        if (needs.contains("image"))
            expected.insert(MetadataNeed::imageProperties);
        if (needs.contains("audio"))
            expected.insert(MetadataNeed::audioTags);
        if (needs.contains("ai"))
            expected.insert(MetadataNeed::aiName);
        QCOMPARE(neededMetadata(action), expected);

        // A renamer needs the union of its actions' needs.
        RenameSequence renamer;
        // With no actions there is nothing to load.
        QVERIFY(neededMetadata(renamer).isEmpty());
        RenameAction music;
        music.type = RenameActionType::musicFormat;
        renamer.actions = {action, music};
        // The music action adds the audio tags to whatever the row needs. Rows that need them
        // already stay the same, since this is a set.
        expected.insert(MetadataNeed::audioTags);
        QCOMPARE(neededMetadata(renamer), expected);
    }
};

// Uses a QCoreApplication without a display, which is enough for the file and metadata work here.
QTEST_GUILESS_MAIN(TestFileItem)
#include "tst_fileitem.moc"
