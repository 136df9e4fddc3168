/*
 * Keeps the chosen language and version as codes and looks up their positions at each read, so a
 * replaced translation list leaves no stale index behind. selectionChanged() refreshes what is
 * shown after any change, while changed() reports the pair of codes only after a pick or start(),
 * not when a setter is called.
 */
#include "bible.translation.field.h"

#include "bible.translations.h"
#include "helpers/frame.scheduler.h"

#include <QPointer>

BibleTranslationField::BibleTranslationField(QObject *parent)
    : QObject(parent)
{
}

const QList<BibleTranslation> &BibleTranslationField::translations() const
{
    // The built-in list serves until setServedVersions() supplies one, which then replaces it
    // entirely.
    return m_translations ? *m_translations : bibleTranslations();
}

void BibleTranslationField::setServedVersions(const QVariantList &versions)
{
    QList<ServedVersion> served;
    for (const QVariant &entry : versions) {
        const QVariantMap version = entry.toMap();
        served.append({version.value(QStringLiteral("code")).toString(), version.value(QStringLiteral("name")).toString(),
                       version.value(QStringLiteral("language")).toString()});
    }
    m_servedVersions = versions;
    // The selected codes stay as they are. If the new list lacks them, the index getters return -1
    // until another choice is made.
    m_translations = servedTranslations(served);
    Q_EMIT selectionChanged();
}

void BibleTranslationField::setLanguageCode(const QString &code)
{
    if (m_languageCode == code)
        return;
    m_languageCode = code;
    Q_EMIT selectionChanged();
}

void BibleTranslationField::setVersionCode(const QString &code)
{
    if (m_versionCode == code)
        return;
    m_versionCode = code;
    Q_EMIT selectionChanged();
}

QStringList BibleTranslationField::languageNames() const
{
    QStringList names;
    for (const BibleTranslation &language : translations())
        names.append(language.name);
    return names;
}

int BibleTranslationField::languageIndex() const
{
    const QList<BibleTranslation> &languages = translations();
    for (int i = 0; i < languages.size(); ++i) {
        if (languages.at(i).code == m_languageCode)
            return i;
    }
    // A code that is not in the list gives -1, which versionNames() turns into an empty list and
    // pickVersion() into no action.
    return -1;
}

QStringList BibleTranslationField::versionNames() const
{
    QStringList names;
    if (const int language = languageIndex(); language >= 0) {
        for (const BibleVersion &version : translations().at(language).versions)
            names.append(version.name);
    }
    return names;
}

int BibleTranslationField::versionIndex() const
{
    const int language = languageIndex();
    if (language < 0)
        return -1;
    const QList<BibleVersion> &versions = translations().at(language).versions;
    for (int i = 0; i < versions.size(); ++i) {
        if (versions.at(i).code == m_versionCode)
            return i;
    }
    return -1;
}

void BibleTranslationField::pickLanguage(int index)
{
    const QList<BibleTranslation> &languages = translations();
    // Picking the current language again stops here; going on would reset the version to the first
    // one.
    if (index < 0 || index >= languages.size() || languages.at(index).code == m_languageCode)
        return;
    m_languageCode = languages.at(index).code;
    // The old version code belongs to the previous language, so the first version of the new one
    // takes its place. This needs every language to have at least one version.
    m_versionCode = languages.at(index).versions.first().code;
    Q_EMIT selectionChanged();
    _notify();
}

void BibleTranslationField::pickVersion(int index)
{
    const int language = languageIndex();
    if (language < 0)
        return;
    const QList<BibleVersion> &versions = translations().at(language).versions;
    // Unlike a language, the current version can be picked again and is reported again.
    if (index < 0 || index >= versions.size())
        return;
    m_versionCode = versions.at(index).code;
    Q_EMIT selectionChanged();
    _notify();
}

void BibleTranslationField::start()
{
    // The field may be destroyed before the frame comes; the QPointer is then null and the report
    // is dropped.
    QPointer<BibleTranslationField> self(this);
    afterNextFrame([self] {
        if (self)
            self->_notify();
    });
}

void BibleTranslationField::_notify()
{
    Q_EMIT changed(m_languageCode, m_versionCode);
}
