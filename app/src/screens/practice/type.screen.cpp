#include "type.screen.h"

#include "helpers/word.helper.h"
#include "storage/storage.service.h"

TypeScreen::TypeScreen(ItemWithTags itemWithTags)
    : PracticeModeScreen(QStringLiteral("practice/TypeScreenView.qml"), PracticeMode::type, std::move(itemWithTags))
    , m_originalWords(WordService::getBySpace(content()))
    , m_timerGivenWords(m_originalWords.size(), false)
{
    listen();
    m_hasTyped = StorageService::box().read(hasTypedKey).toBool(false);
    m_wordTimer.setSingleShot(true);
    m_wordTimer.setTimerType(Qt::PreciseTimer); // a coarse one may fire up to 5 % early
    m_wordTimer.setInterval(wordDelay);
    connect(&m_wordTimer, &QTimer::timeout, this, &TypeScreen::_onWordTimeout);
    // Nothing to type: done from the start, with no word for a timer to supply.
    if (m_originalWords.isEmpty())
        setCompleted();
    _startWordTimer();
}

void TypeScreen::listen()
{
    m_listener = connect(&m_input, &TextEditingController::valueChanged, this, &TypeScreen::_onTextChanged);
}

void TypeScreen::unlisten()
{
    disconnect(m_listener);
}

void TypeScreen::setInputQuietly(const QString &text)
{
    unlisten();
    m_input.setValue(text, int(text.size()));
    listen();
}

void TypeScreen::_onTextChanged()
{
    const QString input = m_input.text().trimmed();
    if (input.isEmpty())
        return;
    const QString typed = WordService::normalize(input);
    if (typed.isEmpty())
        return; // only punctuation: neither accepted nor undone
    if (!m_hasTyped) {
        m_hasTyped = true;
        StorageService::box().write(hasTypedKey, true);
        Q_EMIT hasTypedChanged();
    }
    if (m_currentWordIndex >= m_originalWords.size())
        return;
    const QString target = WordService::normalize(m_originalWords.at(m_currentWordIndex));
    if (typed == target) {
        _moveToNextWord();
    } else if (target.startsWith(typed)) {
        m_lastValidText = typed;
        _startWordTimer();
    } else {
        setInputQuietly(m_lastValidText);
    }
}

void TypeScreen::_moveToNextWord()
{
    m_wordTimer.stop();
    QStringList typed = m_typedText.isEmpty() ? QStringList() : m_typedText.split(QLatin1Char(' '));
    typed.append(m_originalWords.at(m_currentWordIndex));
    m_typedText = typed.join(QLatin1Char(' '));
    ++m_currentWordIndex;
    m_lastValidText.clear();
    setInputQuietly(QString());
    if (m_currentWordIndex < m_originalWords.size()) {
        _startWordTimer();
    } else {
        setCompleted();
        m_wordTimer.stop();
    }
    Q_EMIT typedTextChanged();
}

void TypeScreen::_startWordTimer()
{
    m_wordTimer.stop();
    if (!completed())
        m_wordTimer.start();
}

void TypeScreen::_onWordTimeout()
{
    if (!mounted() || completed() || m_currentWordIndex >= m_originalWords.size())
        return;
    m_timerGivenWords[m_currentWordIndex] = true;
    _moveToNextWord();
}

QString TypeScreen::_buildProgressText(const QColor &supplied) const
{
    if (m_typedText.isEmpty())
        return QString();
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
