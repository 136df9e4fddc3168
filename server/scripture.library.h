#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct PassageReference;

namespace sword {
class SWMgr;
}

struct Passage
{
    QString reference;
    QString version;
    QString title;
    QStringList verseNumbers;
    QStringList verses; // plain text, markup stripped
};

// Bible text from the installed SWORD modules. The module manager is slow
// to build and not thread-safe, so there is one, behind a mutex.
class ScriptureLibrary
{
public:
    ScriptureLibrary();
    ~ScriptureLibrary();

    // The verses of `reference` in `version`, echoing the version and the
    // reference as `asked`; none for an unknown version or verses the version lacks.
    std::optional<Passage> passage(const QString &version, const PassageReference &reference, const QString &asked);

    // The modules of known versions that are not installed.
    QStringList missingModules() const;

    // The codes of the versions whose modules are installed, in table order.
    QStringList servedVersions() const;

private:
    std::unique_ptr<sword::SWMgr> m_manager;
    mutable QMutex m_mutex;
};
