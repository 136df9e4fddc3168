#include "pocketsphinx.recognizer.h"

#include "globals/dev.global.h"
#include "sphinx.decoder.h"

#include <QCoroSignal>
#include <QMediaDevices>
#include <QPointer>

QString PocketSphinxRecognizer::defaultModelDir()
{
    return QStringLiteral("/usr/share/pocketsphinx/model/en-us");
}

PocketSphinxRecognizer::PocketSphinxRecognizer(QString modelDir, std::function<QAudioDevice()> inputDevice,
                                               QObject *parent)
    : SpeechRecognizer(parent)
    , m_modelDir(std::move(modelDir))
    , m_inputDevice(inputDevice ? std::move(inputDevice) : [] { return QMediaDevices::defaultAudioInput(); })
    , m_decoder(new SphinxDecoder)
{
    qRegisterMetaType<QAudioDevice>();
    m_thread.setObjectName(QStringLiteral("speech"));
    m_decoder->moveToThread(&m_thread);
    connect(m_decoder, &SphinxDecoder::loaded, this, &PocketSphinxRecognizer::onLoaded);
    connect(m_decoder, &SphinxDecoder::result, this, &PocketSphinxRecognizer::onResult);
    connect(m_decoder, &SphinxDecoder::error, this, &PocketSphinxRecognizer::onError);
    connect(m_decoder, &SphinxDecoder::runEnded, this, &PocketSphinxRecognizer::onRunEnded);
    m_thread.start();
}

PocketSphinxRecognizer::~PocketSphinxRecognizer()
{
    // The decoder and its microphone go on their own thread.
    QMetaObject::invokeMethod(m_decoder, [decoder = m_decoder] { delete decoder; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QCoro::Task<bool> PocketSphinxRecognizer::initialize(ErrorHandler onError, StatusHandler onStatus)
{
    m_onError = std::move(onError);
    m_onStatus = std::move(onStatus);
    if (m_broken || m_inputDevice().isNull())
        co_return false;
    const QPointer<PocketSphinxRecognizer> alive(this);
    if (m_model == Model::unloaded) {
        m_model = Model::loading;
        QMetaObject::invokeMethod(m_decoder, "load", Qt::QueuedConnection, Q_ARG(QString, m_modelDir));
    }
    while (m_model == Model::loading) {
        co_await qCoro(this, &PocketSphinxRecognizer::loadFinished);
        if (!alive)
            co_return false;
    }
    co_return m_model == Model::ready;
}

void PocketSphinxRecognizer::onLoaded(bool ok, const QString &message)
{
    m_model = ok ? Model::ready : Model::missing;
    if (!ok) {
        d(QStringLiteral("speech: ") + message);
        if (m_onError)
            m_onError(message, true);
    }
    Q_EMIT loadFinished();
}

void PocketSphinxRecognizer::setExpectedWords(QStringList words)
{
    QMetaObject::invokeMethod(m_decoder, "setExpectedWords", Qt::QueuedConnection, Q_ARG(QStringList, words));
}

QCoro::Task<> PocketSphinxRecognizer::listen(ListenOptions options, ResultHandler onResult)
{
    m_onResult = std::move(onResult);
    if (m_listening || m_model != Model::ready)
        co_return;
    m_listening = true;
    ++m_run;
    QMetaObject::invokeMethod(m_decoder, "startRun", Qt::QueuedConnection, Q_ARG(int, m_run),
                              Q_ARG(QAudioDevice, m_inputDevice()), Q_ARG(int, int(options.pauseFor.count())),
                              Q_ARG(int, int(options.listenFor.count())), Q_ARG(bool, options.partialResults));
    if (m_onStatus)
        m_onStatus(QString::fromLatin1(listening));
}

void PocketSphinxRecognizer::stop()
{
    QMetaObject::invokeMethod(m_decoder, "stopRun", Qt::QueuedConnection, Q_ARG(int, m_run));
}

double PocketSphinxRecognizer::audioSeconds() const
{
    return m_decoder->audioSeconds();
}

double PocketSphinxRecognizer::decodingSeconds() const
{
    return m_decoder->decodingSeconds();
}

void PocketSphinxRecognizer::onResult(int run, const QString &text, bool final)
{
    if (run != m_run || !m_onResult)
        return;
    const ResultHandler handler = m_onResult; // a handler may start the next run
    handler(SpeechResult{text.isEmpty() ? QStringList() : QStringList{text}, final});
}

void PocketSphinxRecognizer::onError(int run, const QString &message, bool permanent)
{
    d(QStringLiteral("speech: ") + message);
    if (permanent && run == m_run)
        m_broken = true;
    if (m_onError)
        m_onError(message, permanent);
}

void PocketSphinxRecognizer::onRunEnded(int run)
{
    if (run != m_run)
        return;
    m_listening = false;
    if (m_onStatus) {
        const StatusHandler handler = m_onStatus;
        handler(QString::fromLatin1(notListening));
    }
}
