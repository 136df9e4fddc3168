// The tag selector's rules (suggestions, choosing, Enter, closing a chip) as
// one table, and its keyboard use through the control itself.
#include "helpers/frame.scheduler.h"
#include "screens/browse/quick.add.h"
#include "screens/browse/tag.selector.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Id 0 marks a tag that is not stored yet, and it gets an empty time and zeros. Other ids get
// fixed filler values, so the rows need to name only id and title.
Tag tag(qint64 id, const QString &title)
{
    return Tag(id, title, id ? QStringLiteral("2024-01-01T00:00:00") : QString(), id ? 1 : 0, id ? 3 : 0);
}

// The rows depend on these ids, this order and the mixed case. The order is not alphabetical, so a
// sorted result would show.
const QList<Tag> library{tag(1, QStringLiteral("faith")), tag(2, QStringLiteral("Hope")),
                         tag(3, QStringLiteral("Grace")), tag(4, QStringLiteral("Bible"))};

// "id:title" per tag.
QStringList describe(const QList<Tag> &tags)
{
    QStringList list;
    for (const Tag &t : tags)
        list.append(QString::number(t.id()) + QLatin1Char(':') + t.title());
    return list;
}

// The inverse of describe() for id and title. The cut is at the first colon, so "0:multi word"
// keeps its space and a title could hold a colon itself.
QList<Tag> parse(const QStringList &described)
{
    QList<Tag> tags;
    for (const QString &entry : described) {
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        tags.append(tag(entry.left(colon).toLongLong(), entry.mid(colon + 1)));
    }
    return tags;
}

// Stands for "no value returned". An empty list would not do, because it would look the same as a
// report of an empty selection.
const QStringList none{QStringLiteral("(nothing reported)")};

} // namespace

class TagSelectorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // action: "type" gives the suggestions as shown; "choose" takes the
    // tag in `input` ("id:title"); "enter" submits `input`; "remove" closes
    // the chip of `input`. The others give the reported selection.
    void rules_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("allowCreate");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("expected");

        const QStringList empty;
        // The typed "Faith" equals the title "faith" when case is ignored, so offering to add it
        // would make a duplicate.
        QTest::newRow("existing match, any case, no new tag")
            << empty << true << "type" << "Faith" << QStringList{"faith"};
        // Both faith and Grace contain an "a", but Grace is already selected. No tag is titled
        // just "a", so the new tag is offered too, after the matches.
        QTest::newRow("contains, in the service's order, selected left out")
            << QStringList{"3:Grace"} << true << "type" << "a" << QStringList{"faith", "Add new \"a\""};
        QTest::newRow("no match offers only the new tag")
            << empty << true << "type" << "zeal" << QStringList{"Add new \"zeal\""};
        QTest::newRow("no match in a search offers nothing") << empty << false << "type" << "zeal" << empty;
        QTest::newRow("blank query offers nothing") << empty << true << "type" << "   " << empty;
        // The query is cut to "hop" before matching and in the label. It is only part of "Hope",
        // so a new tag is still offered.
        QTest::newRow("trimmed query") << empty << true << "type" << "  hop " << QStringList{"Hope", "Add new \"hop\""};
        QTest::newRow("a selected new tag is not offered again")
            << QStringList{"0:love"} << true << "type" << "Love" << empty;
        // Leaving the tag out must not make "grace" look like a new name: neither the tag nor an
        // "Add new" entry appears.
        QTest::newRow("a selected existing tag is not offered")
            << QStringList{"3:Grace"} << true << "type" << "grace" << empty;

        // The comma and the space after it leave an empty piece, which is dropped. "hope" finds
        // the stored Hope with its id 2 and spelling, while "love" has no match and gets id 0.
        QTest::newRow("enter splits at commas and spaces")
            << empty << true << "enter" << "faith, hope love" << QStringList{"1:faith", "2:Hope", "0:love"};
        QTest::newRow("enter appends to the selection")
            << QStringList{"3:Grace"} << true << "enter" << " ,bible,, " << QStringList{"3:Grace", "4:Bible"};
        // With both names already there nothing is left to add, so no value is returned instead of
        // the unchanged selection.
        QTest::newRow("enter skips names already selected, any case")
            << QStringList{"0:Love", "2:Hope"} << true << "enter" << "love hope" << none;
        QTest::newRow("enter takes a name given twice once")
            << empty << true << "enter" << "hope,Hope" << QStringList{"2:Hope"};
        QTest::newRow("enter on blank text reports nothing") << empty << true << "enter" << " \t " << none;
        // submitting() is not given allowCreate at all; the flag only affects what is suggested.
        QTest::newRow("enter creates even in a search") << empty << false << "enter" << "zeal" << QStringList{"0:zeal"};
        QTest::newRow("enter cannot make a multi-word tag")
            << empty << true << "enter" << "multi word" << QStringList{"0:multi", "0:word"};

        // Choosing keeps the title whole, whereas Enter would split the same text into two tags.
        QTest::newRow("choose a multi-word new tag")
            << empty << true << "choose" << "0:multi word" << QStringList{"0:multi word"};
        QTest::newRow("choose an existing tag")
            << QStringList{"0:zeal"} << true << "choose" << "2:Hope" << QStringList{"0:zeal", "2:Hope"};
        QTest::newRow("choose an existing tag already selected") << QStringList{"2:Hope"} << true << "choose" << "2:Hope"
                                                                  << none;
        QTest::newRow("choose a new tag whose title is selected, other case")
            << QStringList{"0:love"} << true << "choose" << "0:Love" << none;
        // The ids 0 and 1 differ, so comparing ids alone would let the same name in twice. The
        // title, ignoring case, decides here.
        QTest::newRow("choose an existing tag already selected as a new one")
            << QStringList{"0:Faith"} << true << "choose" << "1:faith" << none;

        // Here case does count, unlike in the rows above. "5:prayer" has another id and "0:Prayer"
        // another spelling, so both stay.
        QTest::newRow("closing a new tag's chip removes only that id and title")
            << QStringList{"0:prayer", "5:prayer", "0:Prayer"} << true << "remove" << "0:prayer"
            << QStringList{"5:prayer", "0:Prayer"};
    }

    void rules()
    {
        QFETCH(QStringList, selected);
        QFETCH(bool, allowCreate);
        QFETCH(QString, action);
        QFETCH(QString, input);
        QFETCH(QStringList, expected);

        const QList<Tag> current = parse(selected);
        // Suggestions are compared by the text the user sees, so this action ends here; the others
        // yield a selection or no value.
        if (action == QStringLiteral("type")) {
            QStringList shown;
            for (const Tag &t : TagSelector::suggestions(input, library, current, allowCreate))
                shown.append(TagSelector::displayText(t));
            QCOMPARE(shown, expected);
            return;
        }
        std::optional<QList<Tag>> reported;
        if (action == QStringLiteral("enter"))
            reported = TagSelector::submitting(current, input, library);
        else if (action == QStringLiteral("choose"))
            reported = TagSelector::choosing(current, parse({input}).first());
        else
            reported = TagSelector::removing(current, parse({input}).first());
        // A missing value becomes the marker, while a reported empty selection would stay an empty
        // list and fail against it.
        QCOMPARE(reported ? describe(*reported) : none, expected);
    }

    void chipKeys()
    {
        // New tags share id 0, so the title has to be part of the key to tell their chips apart.
        QCOMPARE(TagSelector::chipKey(tag(0, QStringLiteral("prayer"))), QStringLiteral("selected_0_prayer"));
        QCOMPARE(TagSelector::chipKey(tag(4, QStringLiteral("Bible"))), QStringLiteral("selected_4_Bible"));
    }

    // Down to a suggestion, Enter takes it; the field empties and gets the
    // keyboard back only after the frame.
    void keyboardOnly()
    {
        TagSelector selector;
        selector.setAllowCreate(true);
        QSignalSpy changed(&selector, &TagSelector::changed);
        QSignalSpy focus(&selector, &TagSelector::focusRequested);

        // Only one suggestion exists for this text, the new tag itself, so row 0 is both the first
        // and the last.
        selector.setQuery(QStringLiteral("psalm songs"));
        QCOMPARE(selector.highlighted(), -1);
        selector.moveHighlight(1);
        QCOMPARE(selector.highlighted(), 0);
        selector.moveHighlight(1); // past the end: back to the field
        QCOMPARE(selector.highlighted(), -1);
        selector.moveHighlight(-1); // up from the field: the last suggestion
        QCOMPARE(selector.highlighted(), 0);
        // With a row highlighted, submit() takes that row as it is. Without one it would split the
        // text at the space.
        selector.submit();
        QCOMPARE(changed.size(), 1);
        const QVariantList reported = changed.first().first().toList();
        QCOMPARE(reported.size(), 1);
        QCOMPARE(reported.first().value<Tag>().title(), QStringLiteral("psalm songs")); // one tag, not split
        QCOMPARE(selector.query(), QString());
        QCOMPARE(focus.size(), 0);
        // The focus request waits for a drawn frame, which the test has to announce itself.
        FrameScheduler::instance().frameDrawn();
        QCOMPARE(focus.size(), 1);

        // Without a highlight Enter splits the text.
        selector.setSelectedTags(reported);
        selector.setQuery(QStringLiteral("a,b"));
        selector.submit();
        QCOMPARE(changed.last().first().toList().size(), 3);

        // Closing a chip reports the rest and refocuses after the frame.
        selector.remove(0);
        // The report of three tags was never set back, so the selection is still "psalm songs"
        // alone, and closing chip 0 leaves none.
        QCOMPARE(changed.last().first().toList().size(), 0);
        FrameScheduler::instance().frameDrawn();
        // One request came from before; Enter and the closed chip add one each, both delivered by
        // this frame.
        QCOMPARE(focus.size(), 3);
    }

    // The owner's action sits above the tags: Down reaches it first, Enter on
    // it reports the action and no tags; with nothing highlighted, Enter on
    // the typed text still names tags.
    void leadingAction()
    {
        TagSelector selector;
        QSignalSpy changed(&selector, &TagSelector::changed);
        QSignalSpy leading(&selector, &TagSelector::leadingChosen);
        selector.setQuery(QStringLiteral("john"));
        // The owner's text becomes a row of its own, ahead of the tags and flagged isLeading, so
        // that submit() can tell it from a tag.
        selector.setLeadingSuggestion(QStringLiteral("Add John 3:16 (KJV) to practice"));
        const QVariantList rows = selector.suggestionsList();
        QCOMPARE(rows.size(), 1); // no tags without the tag service
        QCOMPARE(rows.first().toMap().value(QStringLiteral("isLeading")).toBool(), true);

        selector.moveHighlight(1);
        QCOMPARE(selector.highlighted(), 0);
        selector.submit();
        QCOMPARE(leading.size(), 1);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(selector.query(), QStringLiteral("john")); // kept until the owner has added it

        selector.moveHighlight(1); // past the end: back to the field
        QCOMPARE(selector.highlighted(), -1);
        // The query is still "john" and no row is highlighted, so this Enter goes down the
        // splitting path: one more changed signal and no second leadingChosen.
        selector.submit();
        QCOMPARE(leading.size(), 1);
        QCOMPARE(changed.size(), 1);

        // An empty text takes the row away again, leaving no suggestions.
        selector.setLeadingSuggestion(QString());
        QVERIFY(selector.suggestionsList().isEmpty());
    }

    void quickAddReadsWhatIsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("label"); // empty: not offered
        // Without a version in the text KJV is used, and the short book name is written out in the
        // label.
        QTest::newRow("short name") << "jn 3:16" << "Add John 3:16 (KJV) to practice";
        QTest::newRow("version at the end") << "Rom. 8:28 web" << "Add Romans 8:28 (WEB) to practice";
        QTest::newRow("whole chapter") << "Ps 23" << "Add Psalms 23 (KJV) to practice";
        QTest::newRow("a tag name") << "faith" << "";
        // A book needs at least a chapter, as in "Ps 23". A bare name could just as well be meant
        // as a tag.
        QTest::newRow("a book alone") << "John" << "";
        // John has 21 chapters, so a well-formed reference can still be refused.
        QTest::newRow("no such verse") << "John 22:1" << "";
        QTest::newRow("empty") << "" << "";
    }

    void quickAddReadsWhatIsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, label);
        const std::optional<QuickAdd> passage = QuickAdd::of(typed);
        // No passage counts as an empty label, so one comparison covers both kinds of row.
        QCOMPARE(passage ? passage->label() : QString(), label);
        if (!passage)
            return;
        // The tag is looked up in the given library, so the stored "Bible" is reused instead of a
        // new one with id 0.
        const ItemWithTags item = passage->item(library);
        QCOMPARE(item.tags.size(), 1);
        QCOMPARE(item.tags.first().id(), 4); // the library's own "Bible" tag
        QVERIFY(passage->isItem(item.item));
    }
};

QTEST_MAIN(TagSelectorTest)
#include "tag_selector.test.moc"
