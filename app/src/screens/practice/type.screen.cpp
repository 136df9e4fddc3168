/*
 * Takes a text word by word from what is typed into one input field, and supplies a word when the
 * timer runs out. A user's change reaches onTextChanged, which accepts it, undoes it or takes the
 * word; typing and the timer both end in takeWord, so they share one path for the index, the typed
 * text and completion. Writes by the screen to that field go through setInputQuietly. Taking a
 * word presumes m_currentWordIndex is in range, so callers check it first.
 */
#include "type.screen.h"

#include "helpers/first.letter.h"
#include "helpers/word.helper.h"
#include "recall.count.h"
#include "services/user.preferences.h"
#include "storage/storage.service.h"

// m_timerGivenWords takes its size from m_originalWords, so the header must go on declaring
// m_originalWords first: members are initialised in declaration order.
TypeScreen::TypeScreen(ItemWithTags itemWithTags)
    : PracticeModeScreen(QStringLiteral("practice/TypeScreenView.qml"), PracticeMode::type, std::move(itemWithTags))
    , m_originalWords(WordService::getBySpace(content()))
    , m_timerGivenWords(m_originalWords.size(), false)
    , m_firstLetters(UserPreferences::firstLettersOnly())
{
    listen();
    m_hasTyped = StorageService::box().read(hasTypedKey).toBool(false);
    m_wordTimer.setSingleShot(true);
    m_wordTimer.setTimerType(Qt::PreciseTimer); // a coarse one may fire up to 5 % early
    m_wordTimer.setInterval(wordDelay);
    connect(&m_wordTimer, &QTimer::timeout, this, &TypeScreen::_onWordTimeout);
    // Leading punctuation goes before the check for completion, so a text of nothing but
    // punctuation is complete at once.
    takePunctuation();
    // Nothing to type: done from the start, with no word for a timer to supply.
    if (m_currentWordIndex == m_originalWords.size())
        setCompleted(RecallCount::ofWords(m_originalWords, m_timerGivenWords));
    startWordTimer();
}

void TypeScreen::listen()
{
    m_listener = connect(&m_input, &TextEditingController::valueChanged, this, &TypeScreen::onTextChanged);
}

void TypeScreen::unlisten()
{
    disconnect(m_listener);
}

void TypeScreen::setInputQuietly(const QString &text)
{
    // Only this screen's own connection is cut, so the view still hears the change. If
    // onTextChanged heard it too, putting back "th" after a wrong key would look like accepted
    // progress and restart the word timer.
    unlisten();
    m_input.setValue(text, int(text.size()));
    listen();
}

void TypeScreen::setFirstLetters(bool on)
{
    if (m_firstLetters == on)
        return;
    UserPreferences::setFirstLettersOnly(on);
    m_firstLetters = on;
    m_lastValidText.clear();
    setInputQuietly(QString());
    Q_EMIT firstLettersChanged();
}

void TypeScreen::noteTyped()
{
    if (m_hasTyped)
        return;
    m_hasTyped = true;
    StorageService::box().write(hasTypedKey, true);
    Q_EMIT hasTypedChanged();
}

void TypeScreen::onTextChanged()
{
    const QString input = m_input.text().trimmed();
    if (m_firstLetters) {
        takeByFirstLetters(input);
        return;
    }
    if (input.isEmpty())
        return;
    const QString typed = WordService::normalize(input);
    if (typed.isEmpty())
        return; // only punctuation: neither accepted nor undone
    noteTyped();
    if (m_currentWordIndex >= m_originalWords.size())
        return;
    const QString target = WordService::normalize(m_originalWords.at(m_currentWordIndex));
    // With a target of "then", "th" is stored and restarts the timer, "tha" is put back to "th"
    // while the timer runs on, and "then" takes the word. Deleting from "the" to "th" also leaves
    // a prefix and counts as progress.
    if (typed == target) {
        takeWord(false);
    } else if (target.startsWith(typed)) {
        m_lastValidText = typed;
        startWordTimer();
    } else {
        setInputQuietly(m_lastValidText);
    }
}

void TypeScreen::takeByFirstLetters(const QString &input)
{
    if (FirstLetter::isPunctuationOnly(input))
        return; // neither accepted nor undone
    noteTyped();
    // One change may carry several letters, each taking a word. takeWord empties the field
    // meanwhile, but input refers to the caller's own copy, so the loop can go on.
    for (QChar typed : input) {
        if (m_currentWordIndex >= m_originalWords.size())
            return;
        const QChar key = FirstLetter::keyOf(typed);
        if (key.isNull())
            continue;
        if (key != FirstLetter::key(m_originalWords.at(m_currentWordIndex))) {
            setInputQuietly(QString()); // undone, as a wrong key is in full words
            return;
        }
        takeWord(false);
    }
}

void TypeScreen::appendCurrent(bool supplied)
{
    m_timerGivenWords[m_currentWordIndex] = supplied;
    m_firstLettersUsed = m_firstLettersUsed || m_firstLetters;
    if (!m_typedText.isEmpty())
        m_typedText += QLatin1Char(' ');
    m_typedText += m_originalWords.at(m_currentWordIndex);
    ++m_currentWordIndex;
}

void TypeScreen::takePunctuation()
{
    while (m_currentWordIndex < m_originalWords.size()
           && FirstLetter::isPunctuationOnly(m_originalWords.at(m_currentWordIndex)))
        appendCurrent(false);
}

void TypeScreen::takeWord(bool supplied)
{
    m_wordTimer.stop();
    appendCurrent(supplied);
    takePunctuation();
    m_lastValidText.clear();
    setInputQuietly(QString());
    if (m_currentWordIndex < m_originalWords.size())
        startWordTimer();
    else
        setCompleted(RecallCount::ofWords(m_originalWords, m_timerGivenWords, m_firstLettersUsed));
    Q_EMIT typedTextChanged();
}

void TypeScreen::startWordTimer()
{
    m_wordTimer.stop();
    if (!completed())
        m_wordTimer.start();
}

void TypeScreen::_onWordTimeout()
{
    if (!mounted() || completed() || m_currentWordIndex >= m_originalWords.size())
        return;
    takeWord(true);
}

QString TypeScreen::_buildProgressText(const QColor &supplied) const
{
    if (m_typedText.isEmpty())
        return QString();
    // Splitting gives back the word indexes only because appendCurrent puts one space between
    // words; a word with a space in it would shift the colours after it.
    const QStringList words = m_typedText.split(QLatin1Char(' '));
    QStringList runs;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString word = words.at(i).toHtmlEscaped();
        runs.append(m_timerGivenWords.value(i)
                        ? QStringLiteral("<span style=\"color:%1;font-weight:500\">%2</span>").arg(supplied.name(), word)
                        : word);
    }
    return runs.join(QLatin1Char(' '));
}

void TypeScreen::onClose()
{
    m_wordTimer.stop();
    unlisten();
}
