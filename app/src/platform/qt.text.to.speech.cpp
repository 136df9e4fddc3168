#include "qt.text.to.speech.h"

#include <QCoroSignal>
#include <QHash>
#include <QPointer>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Qt 6.4's flite plug-in gives up on an utterance ("Audio streaming error")
// when the sound server's buffer is full at the moment it writes, which for a
// given text and rate happens every time. The same text at a rate nudged by an
// inaudible step is cut differently and plays through.
constexpr std::array<double, 4> rateNudges{0.01, -0.01, 0.02, -0.02};

// How long a stop request may wait for the engine to confirm it.
constexpr int stopGraceMs = 1000;
// Lets the failed attempt's last state changes arrive before the retry.
constexpr int retryDelayMs = 100;

// One engine per name for the whole run, never destroyed: Qt 6.4's flite
// engine crashes when it is destroyed while its sound output is stopping, and
// asking speech-dispatcher again on every screen would only repeat the answer.
QTextToSpeech *sharedEngine(const QString &name)
{
    static QHash<QString, QTextToSpeech *> engines;
    QTextToSpeech *&engine = engines[name];
    if (!engine)
        engine = new QTextToSpeech(name);
    return engine;
}

} // namespace

QtTextToSpeech::QtTextToSpeech(const QStringList &engines, QObject *parent)
    : TextToSpeech(parent)
{
    const QStringList available = QTextToSpeech::availableEngines();
    for (const QString &name : engines) {
        if (!available.contains(name))
            continue;
        QTextToSpeech *engine = sharedEngine(name);
        if (engine->state() != QTextToSpeech::Error) {
            m_engine = engine;
            break;
        }
        m_engineError = QStringLiteral("%1: %2").arg(name, engine->errorString());
    }
    if (!m_engine) {
        m_engineError = m_engineError.isEmpty() ? QStringLiteral("no speech engine is installed")
                                                : QStringLiteral("no speech engine answers (%1)").arg(m_engineError);
        return;
    }
    m_rate = m_engine->rate();
    m_state = m_engine->state();
    connect(m_engine, &QTextToSpeech::stateChanged, this, &QtTextToSpeech::onStateChanged);
    connect(m_engine, &QTextToSpeech::errorOccurred, this, &QtTextToSpeech::onError);
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(retryDelayMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &QtTextToSpeech::retry);
    m_stopTimer.setSingleShot(true);
    m_stopTimer.setInterval(stopGraceMs);
    connect(&m_stopTimer, &QTimer::timeout, this, [this] {
        if (m_active)
            end(End::cancelled);
    });
}

QtTextToSpeech::~QtTextToSpeech()
{
    if (m_engine) {
        m_engine->disconnect(this);
        if (m_active)
            m_engine->stop();
    }
    // A speak request still waiting returns instead of waiting for ever.
    m_endedUtterance = m_lastUtterance;
    Q_EMIT utteranceEnded();
}

QString QtTextToSpeech::engine() const
{
    return m_engine ? m_engine->engine() : QString();
}

double QtTextToSpeech::engineRate(double rate)
{
    return std::clamp((rate - 0.5) * 2, -1.0, 1.0);
}

double QtTextToSpeech::enginePitch(double pitch)
{
    return pitch > 0 ? std::clamp(std::log2(pitch), -1.0, 1.0) : -1.0;
}

QCoro::Task<> QtTextToSpeech::setVolume(double volume)
{
    if (m_engine)
        m_engine->setVolume(std::clamp(volume, 0.0, 1.0));
    co_return;
}

QCoro::Task<> QtTextToSpeech::setSpeechRate(double rate)
{
    m_rate = engineRate(rate);
    if (m_engine)
        m_engine->setRate(m_rate);
    co_return;
}

QCoro::Task<> QtTextToSpeech::setPitch(double pitch)
{
    if (m_engine)
        m_engine->setPitch(enginePitch(pitch));
    co_return;
}

QCoro::Task<> QtTextToSpeech::speak(QString text)
{
    if (!m_engine) {
        Q_EMIT errorOccurred(m_engineError);
        co_return;
    }
    if (m_active) {
        m_engine->stop();
        end(End::cancelled);
    }
    const quint64 utterance = ++m_lastUtterance;
    m_text = text;
    m_active = true;
    m_started = false;
    m_stopRequested = false;
    m_retries = 0;
    m_engine->setRate(m_rate);
    m_engine->say(text);

    const QPointer<QtTextToSpeech> alive(this);
    while (m_endedUtterance < utterance) {
        co_await qCoro(this, &QtTextToSpeech::utteranceEnded);
        if (!alive)
            co_return;
    }
}

QCoro::Task<int> QtTextToSpeech::stop()
{
    if (!m_engine)
        co_return 0;
    if (m_active) {
        m_stopRequested = true;
        if (m_retryPending)
            end(End::cancelled);
        else
            m_stopTimer.start(); // in case the engine had nothing under way to stop
    }
    m_engine->stop();
    co_return 1;
}

void QtTextToSpeech::onStateChanged(QTextToSpeech::State state)
{
    const QTextToSpeech::State previous = m_state;
    m_state = state;
    if (state == QTextToSpeech::Speaking)
        m_speaking = true;
    else if (state == QTextToSpeech::Ready)
        m_speaking = false;
    if (!m_active || m_retryPending)
        return;

    switch (state) {
    case QTextToSpeech::Speaking:
        if (previous == QTextToSpeech::Paused && m_started) {
            Q_EMIT continued();
        } else if (!m_started && !m_stopRequested) {
            m_started = true;
            Q_EMIT started();
        }
        break;
    case QTextToSpeech::Paused:
        if (m_started)
            Q_EMIT paused();
        break;
    case QTextToSpeech::Ready:
        // A Ready before this utterance began belongs to the one before it.
        if (m_started && (previous == QTextToSpeech::Speaking || previous == QTextToSpeech::Paused))
            end(m_stopRequested ? End::cancelled : End::completed);
        break;
    case QTextToSpeech::Error:
        break; // errorOccurred follows with the reason
    }
}

void QtTextToSpeech::onError(QTextToSpeech::ErrorReason reason, const QString &message)
{
    if (!m_active || m_retryPending)
        return;
    const bool streamFault = reason == QTextToSpeech::ErrorReason::Playback && m_speaking
        && m_engine->engine() == QStringLiteral("flite");
    if (streamFault && !m_stopRequested && m_retries < int(rateNudges.size())) {
        m_retryPending = true;
        m_retryTimer.start();
        return;
    }
    end(End::failed, message.isEmpty() ? QStringLiteral("speech failed") : message);
}

void QtTextToSpeech::retry()
{
    if (!m_retryPending)
        return;
    m_retryPending = false;
    m_speaking = false;
    m_engine->setRate(std::clamp(m_rate + rateNudges[std::size_t(m_retries++)], -1.0, 1.0));
    m_engine->say(m_text);
}

void QtTextToSpeech::end(End how, const QString &message)
{
    m_active = false;
    m_retryPending = false;
    m_retryTimer.stop();
    m_stopTimer.stop();
    m_endedUtterance = m_lastUtterance;
    switch (how) {
    case End::completed:
        Q_EMIT completed();
        break;
    case End::cancelled:
        Q_EMIT cancelled();
        break;
    case End::failed:
        Q_EMIT errorOccurred(message);
        break;
    }
    Q_EMIT utteranceEnded();
}
