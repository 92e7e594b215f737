// Following record chains by offset: stepping over other types, ending at cycles and
// dangling offsets; telling chains that meet no record or a record reached before.

// Qt
#include <QTest>

// std
#include <functional>

// Orvane
#include "study/RecordChain.h"

namespace {

struct Rec
{
    std::uint32_t offset;
    RecordType type;
    std::uint32_t next;
    std::uint32_t lower = 0;
};

// Records off every chain, so that a walk that went round a cycle again would have room to
// show it before it ran out of records
constexpr std::uint32_t kBystanders = 16;

RecordChain Chain(const std::vector<Rec>& recs)
{
    RecordChain chain;
    std::uint32_t index = 0;
    auto add = [&](const Rec& s) {
        DirectoryLink link;
        link.nOffset = s.offset;
        link.nType = s.type;
        link.nNextOffset = s.next;
        link.nLowerOffset = s.lower;
        link.nIndex = index++;
        chain.Add(link);
    };
    for (const Rec& s : recs)
        add(s);
    for (std::uint32_t i = 0; i < kBystanders; ++i)
        add({0x7F000000u + i * 2, RecordType::Image, 0});
    return chain;
}

QList<int> Walked(const RecordChain& chain, std::uint32_t start, RecordType type)
{
    QList<int> offsets;
    chain.Walk(start, type, [&](const DirectoryLink& link) {
        offsets << int(link.nOffset);
        return true;
    });
    return offsets;
}

constexpr RecordType P = RecordType::Patient;
constexpr RecordType S = RecordType::Study;
constexpr RecordType E = RecordType::Series;
constexpr RecordType I = RecordType::Image;
constexpr RecordType O = RecordType::Other;

// A patient with one study of two series, of two images and of one image:
// P 10 > S 20 > E 30 (> I 40, I 50), E 60 (> I 70)
std::vector<Rec> Tree()
{
    return {{10, P, 0, 20}, {20, S, 0, 30}, {30, E, 60, 40}, {40, I, 50}, {50, I, 0}, {60, E, 0, 70}, {70, I, 0}};
}

std::vector<Rec> Plus(std::vector<Rec> records, const std::vector<Rec>& more)
{
    records.insert(records.end(), more.begin(), more.end());
    return records;
}

std::vector<Rec> Reversed(const std::vector<Rec>& records)
{
    return std::vector<Rec>(records.rbegin(), records.rend());
}

// The tree with record `offset` changed by `change`
std::vector<Rec> TreeWith(std::uint32_t offset, const std::function<void(Rec&)>& change)
{
    std::vector<Rec> tree = Tree();
    for (Rec& rec : tree)
        if (rec.offset == offset)
            change(rec);
    return tree;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<Rec>)

class tst_RecordChain : public QObject
{
    Q_OBJECT

private slots:
    void walks_data()
    {
        QTest::addColumn<std::vector<Rec>>("records");
        QTest::addColumn<QList<int>>("walked");
        QTest::newRow("plain") << std::vector<Rec>{{10, I, 20}, {20, I, 30}, {30, I, 0}} << QList<int>{10, 20, 30};
        QTest::newRow("cycle to the first") << std::vector<Rec>{{10, I, 20}, {20, I, 10}} << QList<int>{10, 20};
        QTest::newRow("cycle behind the first") << std::vector<Rec>{{10, I, 20}, {20, I, 30}, {30, I, 20}} << QList<int>{10, 20, 30};
        QTest::newRow("self") << std::vector<Rec>{{10, I, 10}} << QList<int>{10};
        QTest::newRow("dangling") << std::vector<Rec>{{10, I, 99}, {20, I, 0}} << QList<int>{10};
        QTest::newRow("other types stepped over") << std::vector<Rec>{{10, I, 20}, {20, O, 30}, {30, I, 0}} << QList<int>{10, 30};
        QTest::newRow("starts on another type") << std::vector<Rec>{{10, O, 20}, {20, I, 0}} << QList<int>{20};
        QTest::newRow("cycle of other types") << std::vector<Rec>{{10, I, 20}, {20, O, 30}, {30, O, 20}} << QList<int>{10};
        // Long chains: more records than a walk keeps in place, and than the first table holds
        for (const int length : {100, 3000}) {
            std::vector<Rec> records;
            QList<int> walked;
            for (int i = 1; i <= length; ++i) {
                records.push_back({std::uint32_t(i * 10), I, std::uint32_t(i == length ? 100 : (i + 1) * 10)});
                walked << i * 10;
            }
            QTest::newRow(qPrintable(QStringLiteral("long cycle of %1").arg(length))) << records << walked;
        }
    }
    void walks()
    {
        QFETCH(std::vector<Rec>, records);
        QFETCH(QList<int>, walked);
        const RecordChain chain = Chain(records);
        QCOMPARE(Walked(chain, 10, I), walked);
    }

    void startAtZeroOrNowhere()
    {
        const RecordChain chain = Chain({{10, I, 0}});
        QVERIFY(Walked(chain, 0, I).isEmpty());
        QVERIFY(Walked(chain, 11, I).isEmpty());
        QVERIFY(!chain.First(0, I));
    }

    void stopsWhenTheVisitorSays()
    {
        const RecordChain chain = Chain({{10, I, 20}, {20, I, 30}, {30, I, 0}});
        int visits = 0;
        chain.Walk(10, I, [&](const DirectoryLink&) { return ++visits < 2; });
        QCOMPARE(visits, 2);
        QCOMPARE(chain.First(10, I)->nOffset, 10u);
    }

    // The chains below patients, studies and series lead to record starts only, and reach
    // each record once.
    void brokenLinks_data()
    {
        QTest::addColumn<std::vector<Rec>>("records");
        QTest::addColumn<bool>("broken");
        QTest::newRow("sound tree") << Tree() << false;
        QTest::newRow("children before their parents") << Reversed(Tree()) << false;
        QTest::newRow("other records in a chain") << Plus(TreeWith(40, [](Rec& r) { r.next = 80; }), {{80, O, 50}}) << false;
        QTest::newRow("no lower level") << TreeWith(60, [](Rec& r) { r.lower = 0; }) << false;
        // Links the viewer does not follow
        QTest::newRow("an image's lower offset nowhere") << TreeWith(70, [](Rec& r) { r.lower = 99; }) << false;
        QTest::newRow("another record's lower offset nowhere") << Plus(Tree(), {{80, O, 0, 99}}) << false;

        QTest::newRow("next offset nowhere") << TreeWith(40, [](Rec& r) { r.next = 99; }) << true;
        QTest::newRow("lower offset nowhere") << TreeWith(60, [](Rec& r) { r.lower = 71; }) << true;
        QTest::newRow("study's lower offset nowhere") << TreeWith(20, [](Rec& r) { r.lower = 31; }) << true;
        QTest::newRow("patient's lower offset nowhere") << TreeWith(10, [](Rec& r) { r.lower = 21; }) << true;
        QTest::newRow("cycle to the first") << TreeWith(50, [](Rec& r) { r.next = 40; }) << true;
        QTest::newRow("a record links to itself") << TreeWith(70, [](Rec& r) { r.next = 70; }) << true;
        QTest::newRow("series cycle") << TreeWith(60, [](Rec& r) { r.next = 30; }) << true;
        QTest::newRow("two series share their images") << TreeWith(60, [](Rec& r) { r.lower = 40; }) << true;
        QTest::newRow("a series joins another's chain") << TreeWith(40, [](Rec& r) { r.next = 70; }) << true;
        QTest::newRow("a study's chain reaches images") << TreeWith(20, [](Rec& r) { r.lower = 40; }) << true;
    }
    void brokenLinks()
    {
        QFETCH(std::vector<Rec>, records);
        QFETCH(bool, broken);
        QCOMPARE(Chain(records).HasBrokenLinks(), broken);
    }

    void findsByOffsetAndIndex()
    {
        RecordChain chain = Chain({{10, I, 20}, {20, O, 0}});
        QCOMPARE(chain.size(), size_t(2) + kBystanders);
        QCOMPARE(chain.Find(20)->nIndex, 1u);
        QVERIFY(!chain.Find(15));
        QCOMPARE(chain.AtIndex(1)->nOffset, 20u);
        QVERIFY(!chain.AtIndex(2 + kBystanders));
        // A second record at a taken offset is not added, and its index finds nothing
        RecordChain taken = Chain({{10, I, 0}, {10, O, 0}});
        QCOMPARE(int(taken.Find(10)->nType), int(I));
        QCOMPARE(taken.AtIndex(0)->nIndex, 0u);
        QVERIFY(!taken.AtIndex(1));
        chain.Clear();
        QVERIFY(!chain.Find(10));
        QVERIFY(!chain.AtIndex(0));
    }
};

QTEST_GUILESS_MAIN(tst_RecordChain)
#include "tst_RecordChain.moc"
