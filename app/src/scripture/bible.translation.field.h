#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

#include "bible.translations.h"
#include <QtQml/qqmlregistration.h>

// Picks a language and one of its Bible versions and reports both codes.
class BibleTranslationField : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // Set by the owner before the field is shown; then the user's choice.
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY selectionChanged)
    Q_PROPERTY(QString versionCode READ versionCode WRITE setVersionCode NOTIFY selectionChanged)
    // What "scripture/versions" lists ({code, name, language} maps): the
    // pickers offer only these. Unset, they offer the whole table.
    Q_PROPERTY(QVariantList servedVersions READ servedVersions WRITE setServedVersions NOTIFY selectionChanged)
    Q_PROPERTY(QStringList languageNames READ languageNames NOTIFY selectionChanged)
    Q_PROPERTY(int languageIndex READ languageIndex NOTIFY selectionChanged)
    Q_PROPERTY(QStringList versionNames READ versionNames NOTIFY selectionChanged)
    Q_PROPERTY(int versionIndex READ versionIndex NOTIFY selectionChanged)

public:
    explicit BibleTranslationField(QObject *parent = nullptr);

    QString languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString &code);
    QString versionCode() const { return m_versionCode; }
    void setVersionCode(const QString &code);
    QVariantList servedVersions() const { return m_servedVersions; }
    void setServedVersions(const QVariantList &versions);
    QStringList languageNames() const;
    int languageIndex() const;
    QStringList versionNames() const;
    int versionIndex() const;

    Q_INVOKABLE void pickLanguage(int index);
    Q_INVOKABLE void pickVersion(int index);

    // Reports the starting codes once, after the first frame.
    void start();
    void classBegin() override {}
    void componentComplete() override { start(); }

Q_SIGNALS:
    void changed(const QString &languageCode, const QString &versionCode);
    void selectionChanged();

private:
    void _notify();

    const QList<BibleTranslation> &translations() const;

    QString m_languageCode;
    QString m_versionCode;
    QVariantList m_servedVersions;
    std::optional<QList<BibleTranslation>> m_translations;
};
