/*
 * Reads Bible passages out of SWORD modules as plain text. One manager serves all calls, and each
 * method that uses it holds the mutex while it does. A passage is looked up by version, its spans
 * are checked against that version's own chapters and verses, and then they are rendered verse by
 * verse. The outcome is the whole passage or none, since a span that fails its check discards
 * those read before it.
 */
#include "scripture.library.h"

#include "bible.versions.h"
#include "passage.reference.h"

#include <QRegularExpression>

#include <markupfiltmgr.h>
#include <swmgr.h>
#include <swmodule.h>
#include <versekey.h>

#include <cstring>

namespace {

QString plainVerse(const char *rendered)
{
    // What the plain filter lets through in these modules: tags such as the
    // RV 1909's "<H2416>" Strong's numbers and USFM markers such as the
    // KJV's "\nd". Paragraph marks are layout; poetry's line breaks become spaces.
    static const QRegularExpression leftovers(QStringLiteral("\\s*<[^>]*>|\\\\\\+?[a-z]+\\d*\\*?"));
    // simplified comes last so that the gaps left by removed marks close up: "a <H1> b" becomes "a
    // b", and "\nd Lord\nd*" becomes "Lord".
    return QString::fromUtf8(rendered).remove(QChar(0x00B6)).remove(leftovers).simplified();
}

} // namespace

ScriptureLibrary::ScriptureLibrary()
    : m_manager(std::make_unique<sword::SWMgr>(new sword::MarkupFilterMgr(sword::FMT_PLAIN)))
{
    // These options are switched off for the whole manager, so renderText leaves such additions
    // out for each module that offers them.
    for (const char *option : {"Strong's Numbers", "Morphological Tags", "Footnotes", "Cross-references",
                               "Headings", "Words of Christ in Red"})
        m_manager->setGlobalOption(option, "Off");
}

// Defined here because the header only forward-declares SWMgr, and unique_ptr needs the complete
// type to delete it.
ScriptureLibrary::~ScriptureLibrary() = default;

QStringList ScriptureLibrary::missingModules() const
{
    QMutexLocker lock(&m_mutex);
    QStringList missing;
    for (const auto &version : BibleVersion::all()) {
        if (!m_manager->getModule(version.module.toUtf8().constData()))
            missing.append(version.module);
    }
    return missing;
}

QStringList ScriptureLibrary::servedVersions() const
{
    QMutexLocker lock(&m_mutex);
    QStringList served;
    for (const auto &version : BibleVersion::all()) {
        if (m_manager->getModule(version.module.toUtf8().constData()))
            served.append(version.code);
    }
    return served;
}

std::optional<Passage> ScriptureLibrary::passage(const QString &versionCode, const PassageReference &reference,
                                                 const QString &asked)
{
    const auto version = BibleVersion::find(versionCode);
    if (!version)
        return std::nullopt;

    // Held until the return, because the module taken from the manager is shared and rendering
    // moves its key.
    QMutexLocker lock(&m_mutex);
    sword::SWModule *module = m_manager->getModule(version->module.toUtf8().constData());
    if (!module)
        return std::nullopt;
    // createKey hands over a new key, which the unique_ptr frees; verse only borrows it. A module
    // not keyed by verse fails the cast and gives none.
    std::unique_ptr<sword::SWKey> key(module->createKey());
    auto *verse = dynamic_cast<sword::VerseKey *>(key.get());
    if (!verse)
        return std::nullopt;

    Passage passage{asked, versionCode, reference.text(), {}, {}};
    const QByteArray book = reference.book().osis.toLatin1();
    for (const VerseSpan &span : reference.spans) {
        // Check every bound against this version's own versification before
        // moving the key: SWORD would quietly carry an overflow into the next book.
        verse->setBookName(book.constData());
        // Comparing the OSIS name confirms that the key really landed on the book asked for.
        if (verse->popError() || std::strcmp(verse->getOSISBookName(), book.constData()) != 0)
            return std::nullopt;
        if (span.endChapter > verse->getChapterMax())
            return std::nullopt;
        // getVerseMax answers for the key's current chapter, so the end is checked first and the
        // start second, which leaves the key in the chapter where reading begins. For 3:16 to 4:2,
        // verse 2 is checked against chapter 4, then 16 against chapter 3.
        verse->setChapter(span.endChapter);
        if (span.endVerse > verse->getVerseMax())
            return std::nullopt;
        verse->setChapter(span.startChapter);
        if (span.startVerse > verse->getVerseMax())
            return std::nullopt;
        verse->setVerse(span.startVerse);
        // The end is tested after appending, so a span of one verse yields that verse. The loop
        // stops by meeting the end exactly, so a span's end must not lie before its start.
        while (true) {
            module->setKey(*verse);
            passage.verseNumbers.append(QString::number(verse->getVerse()));
            passage.verses.append(plainVerse(module->renderText().c_str()));
            if (verse->getChapter() == span.endChapter && verse->getVerse() == span.endVerse)
                break;
            verse->increment();
            // Stops when the key can advance no further.
            if (verse->popError())
                break;
        }
    }
    return passage;
}
