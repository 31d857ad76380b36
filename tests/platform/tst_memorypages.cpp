#include "platform/MemoryPages.h"

#include <QTest>

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

class TestMemoryPages : public QObject
{
    Q_OBJECT

private slots:
    // The pages a range touches are mapped (the first and last only in part included), the
    // others stay unmapped, and nothing written before is changed.
    void mapsThePagesOfTheRangeAndKeepsTheirContents()
    {
        const size_t page = size_t(::sysconf(_SC_PAGESIZE));
        const size_t pages = 16;
        auto *memory = static_cast<char *>(
            ::mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        QVERIFY(memory != MAP_FAILED);
        memory[4 * page + 7] = 'x'; // page 4 mapped by this write
        MemoryPages::prepareForWriting(memory + 3 * page + 100, 4 * page); // pages 3 to 7
        std::vector<unsigned char> resident(pages);
        QCOMPARE(::mincore(memory, pages * page, resident.data()), 0);
        for (size_t i = 0; i < pages; ++i) {
            const bool expected = i >= 3 && i <= 7;
            if (bool(resident[i] & 1) != expected)
                QFAIL(qPrintable(QStringLiteral("page %1 %2").arg(i).arg(expected ? "not mapped" : "mapped")));
        }
        QCOMPARE(memory[4 * page + 7], 'x');
        QCOMPARE(memory[5 * page], '\0');
        ::munmap(memory, pages * page);
    }
};

QTEST_GUILESS_MAIN(TestMemoryPages)
#include "tst_memorypages.moc"
