#pragma once

#include "db/tags.db.h"
#include "http/item.with.tags.h"
#include "navigation/screen.h"
#include "helpers/debouncer.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>

// Creates a new item or edits one on the practice list ("/itemEdit"). A plain
// item is a typed title and content; an item with the Bible tag is a passage
// reference (title) and a version code (content) from the pickers.
class ItemEditScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the route table")
    Q_PROPERTY(bool isCreating READ isCreating CONSTANT)
    Q_PROPERTY(QString appBarTitle READ appBarTitle CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY formChanged)
    // The item was created by someone else: saving makes the user's own copy.
    Q_PROPERTY(bool isShared READ isShared NOTIFY formChanged)
    Q_PROPERTY(QString sharedNote READ sharedNote CONSTANT)
    // False while the item to edit is being looked up: the pickers must not
    // start before they know its reference and version.
    Q_PROPERTY(bool ready READ ready NOTIFY formChanged)
    // The item to edit is not on the practice list.
    Q_PROPERTY(bool notFound READ notFound NOTIFY formChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY formChanged)
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY formChanged)
    Q_PROPERTY(QString titleError READ titleError NOTIFY formChanged)
    Q_PROPERTY(QString contentError READ contentError NOTIFY formChanged)
    // A save was tried: the view shows the field messages even on untouched fields.
    Q_PROPERTY(bool validationShown READ validationShown NOTIFY formChanged)
    Q_PROPERTY(QVariantList selectedTags READ selectedTagsList NOTIFY formChanged)
    Q_PROPERTY(QString tagsHint READ tagsHint NOTIFY formChanged)
    Q_PROPERTY(bool isBibleTagSelected READ isBibleTagSelected NOTIFY formChanged)
    Q_PROPERTY(QString selectedLanguageCode READ selectedLanguageCode NOTIFY formChanged)
    Q_PROPERTY(QString selectedVersionCode READ selectedVersionCode NOTIFY formChanged)
    // Where the reference picker starts: the edited item's own passage.
    Q_PROPERTY(QString initialReference READ initialReference NOTIFY formChanged)
    // The versions the server serves, for the version picker; empty until known.
    Q_PROPERTY(QVariantList servedVersions READ servedVersions NOTIFY formChanged)
    // "loading", "available", "unavailable" or "offline" for a passage; "" otherwise.
    Q_PROPERTY(QString previewState READ previewState NOTIFY formChanged)
    Q_PROPERTY(QString previewText READ previewText NOTIFY formChanged)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY formChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY formChanged)

public:
    static constexpr int maximumTitleLength = 100;
    static inline const QString defaultLanguageCode = QStringLiteral("ENG");
    static inline const QString defaultVersionCode = QStringLiteral("KJV");
    // The preview waits this long after the last picker change.
    static constexpr std::chrono::milliseconds previewDelay{300};

    // id 0 creates a new item; `tag`, when given, is chosen from the start.
    explicit ItemEditScreen(qint64 id, std::optional<Tag> tag = std::nullopt);

    qint64 id() const { return m_id; }
    bool isCreating() const { return m_id == 0; }
    QString appBarTitle() const { return isCreating() ? QStringLiteral("Creating") : QStringLiteral("Editing"); }
    QString saveLabel() const;
    bool isShared() const { return m_isShared; }
    static QString sharedNote();
    bool ready() const { return m_ready; }
    bool notFound() const { return m_notFound; }
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString content() const { return m_content; }
    void setContent(const QString &content);
    QString titleError() const;
    QString contentError() const;
    bool validationShown() const { return m_validationShown; }
    const QList<Tag> &selectedTags() const { return m_selectedTags; }
    QVariantList selectedTagsList() const;
    QString tagsHint() const;
    bool isBibleTagSelected() const;
    QString selectedLanguageCode() const { return m_languageCode; }
    QString selectedVersionCode() const { return m_versionCode; }
    QString initialReference() const { return m_initialReference; }
    QVariantList servedVersions() const { return m_servedVersions; }
    QString previewState() const { return m_previewState; }
    // Tests shorten or lengthen the wait.
    Debouncer &previewDebouncer() { return m_previewDebouncer; }
    QString previewText() const { return m_previewText; }
    bool isSaving() const { return m_isSaving; }
    bool canSave() const;

    // The tag selector's report, through the Bible-tag rule.
    Q_INVOKABLE void _onTagsChanged(const QVariantList &tags);
    void _onTagsChanged(const QList<Tag> &tags);
    // The pickers' reports.
    Q_INVOKABLE void _onReferenceChanged(const QString &reference);
    Q_INVOKABLE void _onTranslationChanged(const QString &languageCode, const QString &versionCode);
    // A version code typed after the reference; false when this server has none by that code.
    Q_INVOKABLE bool _onVersionNamed(const QString &code);
    // "Create" or "Save".
    Q_INVOKABLE void save() { _save(); }

Q_SIGNALS:
    void formChanged();

private:
    QCoro::Task<> _fetchItem();
    QCoro::Task<> _save();
    QCoro::Task<> loadPreview();
    QCoro::Task<> fetchServedVersions();
    void changed();

    qint64 m_id;
    bool m_ready = true;
    bool m_notFound = false;
    bool m_isShared = false;
    QString m_title;
    QString m_content;
    bool m_validationShown = false;
    QList<Tag> m_selectedTags;
    QString m_languageCode = defaultLanguageCode;
    QString m_versionCode = defaultVersionCode;
    QString m_initialReference;
    QString m_previewState;
    QString m_previewText;
    QString m_previewKey; // the version and reference shown, or empty
    Debouncer m_previewDebouncer{previewDelay};
    QVariantList m_servedVersions;
    int m_previewGeneration = 0;
    bool m_isSaving = false;
};
