/*
 * Exercises Plist in both directions: values are written as XML or binary and read back, and
 * damaged or oversized input has to be refused with an error text. Several inputs are put together
 * byte by byte, because a writer given ordinary values would not produce self-references, shared
 * references or NUL bytes. Limits are tested from both sides where possible, at the last accepted
 * size and one step past it, so that a check that became too strict fails as well as one that
 * became too loose.
 */
#include "platform/Plist.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

class TestPlist : public QObject
{
    Q_OBJECT

private:
    // Builds the same map at each call, so roundTrip can call it again for the expected text and
    // date.
    static QVariantMap sample()
    {
        QVariantMap nested;
        nested.insert("flag", false);
        nested.insert("list", QVariantList{QVariantList{qint64(1), qint64(2)}, QString("x")});
        QVariantMap root;
        root.insert("yes", true);
        root.insert("no", false);
        root.insert("negative", qint64(-4));
        root.insert("big", qint64(1) << 40);
        // The lowest 64-bit integer has no positive counterpart, so code that negates it before
        // writing its digits would overflow.
        root.insert("min", std::numeric_limits<qint64>::min());
        root.insert("real", 2.5);
        root.insert("fraction", 0.1);
        // Covers three encodings at once: a character beyond ASCII, one that takes a surrogate
        // pair in UTF-16, and the characters that XML must escape.
        root.insert("text", QStringLiteral("caf\u00e9 \U0001F600 <&>"));
        // The length is given because the first byte is NUL, which would otherwise end the data at
        // once.
        root.insert("data", QByteArray("\x00\x01\xff", 3));
        // Whole seconds in UTC, since the date text of an XML property list has no place for
        // fractions or another zone.
        root.insert("date", QDateTime(QDate(2024, 5, 17), QTime(8, 30, 15), QTimeZone::utc()));
        root.insert("nested", nested);
        root.insert("empty", QVariantList());
        root.insert("nul", QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
        root.insert(QStringLiteral("key") + QChar(0) + QStringLiteral("ab"), QStringLiteral("v"));
        return root;
    }

    // Gives exactly depth arrays inside each other, the innermost empty; the plist element is not
    // one of them. Callers pass Plist::maxDepth or one more to stand on either side of the limit.
    static QByteArray nestedXml(int depth)
    {
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
        for (int i = 0; i < depth; ++i)
            xml += "<array>";
        for (int i = 0; i < depth; ++i)
            xml += "</array>";
        xml += "</plist>";
        return xml;
    }

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("xml") << int(Plist::Format::Xml);
        QTest::newRow("binary") << int(Plist::Format::Binary);
    }
    void roundTrip()
    {
        QFETCH(int, format);
        const QByteArray bytes = Plist::write(sample(), Plist::Format(format));
        QVERIFY(!bytes.isEmpty());
        // Ties the detection to the format asked for, so XML must not pass for binary either.
        QCOMPARE(Plist::isBinary(bytes), format == int(Plist::Format::Binary));
        const std::optional<QVariant> back = Plist::read(bytes);
        QVERIFY(back);
        const QVariantMap map = back->toMap();
        // Booleans must stay booleans, not integers.
        QCOMPARE(map.value("yes").typeId(), int(QMetaType::Bool));
        // toBool would also turn an integer 1 into true, which is why the type is compared before
        // the value.
        QCOMPARE(map.value("yes").toBool(), true);
        QCOMPARE(map.value("no").typeId(), int(QMetaType::Bool));
        QCOMPARE(map.value("no").toBool(), false);
        QCOMPARE(map.value("negative").toLongLong(), qint64(-4));
        QCOMPARE(map.value("big").toLongLong(), qint64(1) << 40);
        QCOMPARE(map.value("min").toLongLong(), std::numeric_limits<qint64>::min());
        QCOMPARE(map.value("real").toDouble(), 2.5);
        QCOMPARE(map.value("fraction").toDouble(), 0.1);
        QCOMPARE(map.value("text").toString(), sample().value("text").toString());
        QCOMPARE(map.value("data").toByteArray(), QByteArray("\x00\x01\xff", 3));
        QCOMPARE(map.value("date").toDateTime(), sample().value("date").toDateTime());
        const QVariantMap nested = map.value("nested").toMap();
        QCOMPARE(nested.value("flag").typeId(), int(QMetaType::Bool));
        const QVariantList list = nested.value("list").toList();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].toList().size(), 2);
        QCOMPARE(list[0].toList()[1].toLongLong(), qint64(2));
        QCOMPARE(map.value("empty").toList().size(), 0);
        // U+0000 cannot be stored: it is left out, never the end of the text.
        QCOMPARE(map.value("nul").toString(), QStringLiteral("ab"));
        QCOMPARE(map.value("keyab").toString(), QStringLiteral("v"));
    }

    void rejectsBadInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("random") << QByteArray("\x13\x37 not a plist at all", 22);
        // A binary list ends in a 32-byte trailer that says where its objects are; the first 20
        // bytes cannot hold one.
        QTest::newRow("truncated binary") << Plist::writeBinary(QVariantList{qint64(1), qint64(2)}).left(20);
        QTest::newRow("xml too deep") << nestedXml(Plist::maxDepth + 1);
        // At this depth a parser that calls itself for each level could run out of stack, so the
        // refusal has to come before any such descent.
        QTest::newRow("xml very deep") << nestedXml(300000);
    }
    void rejectsBadInput()
    {
        QFETCH(QByteArray, bytes);
        QString error;
        // Refusing is half of the contract: the caller must also get a reason to show.
        QVERIFY(!Plist::read(bytes, &error));
        QVERIFY(!error.isEmpty());
    }

    // libplist asserts on a dictionary key holding a NUL byte: such input is refused.
    void refusesNulBytes()
    {
        // The explicit length of 70 keeps what follows the NUL; without it the array would end
        // after "a" and the test would see merely cut-off XML.
        const QByteArray xml("<?xml version=\"1.0\"?><plist version=\"1.0\"><string>a\0b</string></plist>", 70);
        QCOMPARE(Plist::read(xml), std::nullopt);
        QByteArray keyXml = xml;
        // Turns the text value into a dictionary key with the same NUL inside, to cover the key
        // path as well.
        keyXml.replace("<string>a", "<dict><key>a").replace("b</string>", "b</key><string>v</string></dict>");
        QCOMPARE(Plist::read(keyXml), std::nullopt);
        // bplist00, object 0: ASCII string of three bytes "a\0b".
        QByteArray binary("bplist00\x53" "a\0b", 12);
        // This is 12: eight header bytes, the marker 0x53 (ASCII text, length 3) and three
        // characters. The literal is split after \x53 because the "a" would otherwise be read as
        // another hex digit.
        const int offsetTable = binary.size();
        binary += char(8);
        QByteArray trailer(32, '\0');
        // The trailer describes the rest: byte 6 sets one-byte offsets, byte 7 one-byte
        // references, byte 15 ends the object count (1), and byte 31 ends the position of the
        // offset table. The zeros between them make object 0 the top one.
        trailer[6] = 1;
        trailer[7] = 1;
        trailer[15] = 1;
        trailer[31] = char(offsetTable);
        binary += trailer;
        QCOMPARE(Plist::read(binary), std::nullopt);
        // Replacing just the NUL makes the same bytes readable, which proves that the refusal
        // above came from the NUL and not from a mistake in the hand-made layout.
        binary[10] = 'c';
        QCOMPARE(Plist::read(binary), std::optional(QVariant(QStringLiteral("acb"))));
    }

    // Closing tags inside a comment must not hide real nesting from the depth check, and
    // a comment that merely looks like nesting is no reason to refuse.
    void commentsDoNotCountAsNesting()
    {
        // A counter that looked inside the comment would sink to -100 and be back at 0 after the
        // hundred real openings. The refusal relies on Plist::maxDepth being below 100; raising it
        // that far means raising these counts too.
        QByteArray hidden = "<?xml version=\"1.0\"?><plist version=\"1.0\"><!--";
        for (int i = 0; i < 100; ++i)
            hidden += "</array>";
        hidden += "-->";
        for (int i = 0; i < 100; ++i)
            hidden += "<array>";
        for (int i = 0; i < 100; ++i)
            hidden += "</array>";
        hidden += "</plist>";
        QVERIFY(!Plist::read(hidden));

        QByteArray harmless = "<?xml version=\"1.0\"?><plist version=\"1.0\"><!--";
        for (int i = 0; i < 100; ++i)
            harmless += "<array>";
        // Tags inside CDATA are text as well, and must come back unchanged as the one string of
        // the list.
        harmless += "--><array><string><![CDATA[<dict><dict>]]></string></array></plist>";
        QString error;
        const std::optional<QVariant> value = Plist::read(harmless, &error);
        QVERIFY2(value, qPrintable(error));
        QCOMPARE(value->toList(), QVariantList{QStringLiteral("<dict><dict>")});
    }

    // One large string referred to many times would be copied once per reference.
    void rejectsSharedLargeStrings()
    {
        // About 1 MiB of input would become 100 MiB of text once each reference has its own copy,
        // so a limit on the input size alone does not catch it.
        const int references = 100;
        const int length = 1024 * 1024;
        QByteArray bytes("bplist00", 8);
        const int arrayOffset = bytes.size();
        // 0xAF announces an array whose count follows as an integer, 0x10 makes that a one-byte
        // integer, and then come 100 references to object 1.
        bytes += char(0xAF);
        bytes += char(0x10);
        bytes += char(references);
        for (int i = 0; i < references; ++i)
            bytes += char(1);
        const int stringOffset = bytes.size();
        bytes += char(0x5F);
        bytes += char(0x12); // a 4-byte length follows
        bytes += char((length >> 24) & 0xff);
        bytes += char((length >> 16) & 0xff);
        bytes += char((length >> 8) & 0xff);
        bytes += char(length & 0xff);
        bytes += QByteArray(length, 'x');
        const int table = bytes.size();
        // The offset table has one big-endian entry of four bytes per object, in object order: 8
        // for the array, then 111 for the string (8 + 3 + 100).
        bytes += char((arrayOffset >> 24) & 0xff);
        bytes += char((arrayOffset >> 16) & 0xff);
        bytes += char((arrayOffset >> 8) & 0xff);
        bytes += char(arrayOffset & 0xff);
        bytes += char((stringOffset >> 24) & 0xff);
        bytes += char((stringOffset >> 16) & 0xff);
        bytes += char((stringOffset >> 8) & 0xff);
        bytes += char(stringOffset & 0xff);
        QByteArray trailer(32, '\0');
        // Four-byte offsets, one-byte references and two objects; the table's position is past one
        // million and so needs the last four bytes.
        trailer[6] = 4;
        trailer[7] = 1;
        trailer[15] = 2;
        trailer[28] = char((table >> 24) & 0xff);
        trailer[29] = char((table >> 16) & 0xff);
        trailer[30] = char((table >> 8) & 0xff);
        trailer[31] = char(table & 0xff);
        bytes += trailer;
        QString error;
        QVERIFY(!Plist::read(bytes, &error));
        QCOMPARE(error, QStringLiteral("The property list is too large."));

        // The same shape with a few references is an ordinary list.
        QByteArray few = bytes;
        // Lowers the count from 100 to 3. The other 97 reference bytes stay behind unused, since
        // the string is found through the offset table and not by its place after the array.
        few[arrayOffset + 2] = char(3);
        QVERIFY(Plist::isSafeToParse(few));
    }

    void acceptsNestingAtTheLimit()
    {
        QVERIFY(Plist::read(nestedXml(Plist::maxDepth)));
        // This empty list is already level one, so the loop starts at 1 and ends with exactly
        // Plist::maxDepth levels; the wrap after it adds the one too many.
        QVariant value = QVariantList();
        for (int i = 1; i < Plist::maxDepth; ++i)
            value = QVariantList{value};
        QVERIFY(Plist::read(Plist::writeBinary(value)));
        value = QVariantList{value};
        QVERIFY(!Plist::read(Plist::writeBinary(value)));
    }

    // A binary list whose array refers to itself, and one whose arrays share references so
    // that expanding them would build an exponential tree.
    void rejectsHostileBinary()
    {
        // bplist00, object 0: array of one ref to object 0.
        QByteArray selfRef("bplist00", 8);
        // 0xA1 is an array of one element, and the reference 0 after it names this very array, so
        // following it would never end.
        selfRef += char(0xA1);
        selfRef += char(0x00);
        const int offsetTable = selfRef.size();
        selfRef += char(8);
        QByteArray trailer(32, '\0');
        trailer[6] = 1;
        trailer[7] = 1;
        trailer[15] = 1; // one object
        trailer[31] = char(offsetTable);
        selfRef += trailer;
        QVERIFY(!Plist::read(selfRef));

        // 40 arrays, each holding two references to the next: 2^40 nodes once expanded.
        QByteArray bomb("bplist00", 8);
        QList<int> offsets;
        const int n = 40;
        for (int i = 0; i < n; ++i) {
            // Offsets run from 8 in steps of 3 up to 125, and the table starts at 126, so one byte
            // holds each of them. A much larger n would need wider offsets here and in the
            // trailer.
            offsets.append(bomb.size());
            if (i == n - 1) {
                // The last array is empty and ends the chain, so there is no cycle: only counting
                // the expanded values can refuse this list of 198 bytes.
                bomb += char(0xA0);
            } else {
                bomb += char(0xA2);
                bomb += char(i + 1);
                bomb += char(i + 1);
            }
        }
        const int table = bomb.size();
        for (int o : offsets)
            bomb += char(o);
        QByteArray t(32, '\0');
        t[6] = 1;
        t[7] = 1;
        t[15] = char(n);
        t[31] = char(table);
        bomb += t;
        QString error;
        QVERIFY(!Plist::read(bomb, &error));
        // The exact text shows that the count stopped it, not the depth check or a broken layout.
        QCOMPARE(error, QStringLiteral("The property list holds too many values."));
    }

    // The tree built from a list is bounded by its number of values (keys and containers
    // count), in XML as in binary form, whatever the bytes allow: a small file of tiny
    // values stands for a huge tree.
    void valuesAreBounded_data()
    {
        QTest::addColumn<bool>("binary");
        QTest::addColumn<int>("values");
        QTest::addColumn<quint64>("bound");
        QTest::addColumn<bool>("read");
        // A dictionary of one key whose array holds `values` flags: values + 3 in all.
        QTest::newRow("XML at the bound") << false << 7 << quint64(10) << true;
        // Eight flags plus the dictionary, its key and the array make 11, one more than the bound
        // of 10.
        QTest::newRow("XML over the bound") << false << 8 << quint64(10) << false;
        QTest::newRow("binary at the bound") << true << 7 << quint64(10) << true;
        QTest::newRow("binary over the bound") << true << 8 << quint64(10) << false;
    }
    void valuesAreBounded()
    {
        QFETCH(bool, binary);
        QFETCH(int, values);
        QFETCH(quint64, bound);
        QFETCH(bool, read);
        const QVariantMap map{{QStringLiteral("Many"), QVariantList(values, QVariant(true))}};
        const QByteArray bytes = binary ? Plist::writeBinary(map) : Plist::writeXml(map);
        QString error;
        const std::optional<QVariant> value = Plist::read(bytes, &error, Plist::maxInputSize, bound);
        QCOMPARE(value.has_value(), read);
        if (!read) {
            QCOMPARE(error, QStringLiteral("The property list holds too many values."));
            // The same bytes are read under a bound of 20, so nothing but the count was wrong with
            // them.
            QVERIFY(Plist::read(bytes, nullptr, Plist::maxInputSize, bound * 2));
        }
    }
};

QTEST_APPLESS_MAIN(TestPlist)
#include "tst_plist.moc"
