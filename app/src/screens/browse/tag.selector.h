#pragma once

#include "db/tags.db.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// Chooses, searches and creates tags. The selection belongs to the caller:
// every new selection is only reported (`changed`), and the caller decides
// what to keep and hands it back through `selectedTags`.
class TagSelector : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList selectedTags READ selectedTagsList WRITE setSelectedTags NOTIFY selectedTagsChanged)
    Q_PROPERTY(bool allowCreate READ allowCreate WRITE setAllowCreate NOTIFY allowCreateChanged)
    // The input field's text.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // Each as {title, key}; the key stays the same while the tag is selected.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY selectedTagsChanged)
    // An action the owner offers above the tags ("Add John 3:16 (KJV) to
    // practice"); empty for none. Choosing it emits `leadingChosen`.
    Q_PROPERTY(QString leadingSuggestion READ leadingSuggestion WRITE setLeadingSuggestion NOTIFY suggestionsChanged)
    // Each as {text, isNew, isLeading}; the leading action first.
    Q_PROPERTY(QVariantList suggestions READ suggestionsList NOTIFY suggestionsChanged)
    // The suggestion the arrow keys point at; -1 for none.
    Q_PROPERTY(int highlighted READ highlighted NOTIFY suggestionsChanged)
    // The tag service has no tags yet.
    Q_PROPERTY(bool loading READ loading NOTIFY tagsChanged)

public:
    explicit TagSelector(QObject *parent = nullptr);

    // The rules, on plain lists.
    static QList<Tag> suggestions(const QString &text, const QList<Tag> &all, const QList<Tag> &selected,
                                  bool allowCreate);
    // None when the tag is already selected.
    static std::optional<QList<Tag>> choosing(const QList<Tag> &selected, const Tag &tag);
    // Enter: the pieces of the text split at commas and whitespace; none when
    // nothing new was named.
    static std::optional<QList<Tag>> submitting(const QList<Tag> &selected, const QString &text,
                                                const QList<Tag> &all);
    static QList<Tag> removing(const QList<Tag> &selected, const Tag &tag);
    static QString chipKey(const Tag &tag);
    static QString displayText(const Tag &suggestion);
    static Tag newTag(const QString &title);

    const QList<Tag> &selectedTags() const { return m_selected; }
    QVariantList selectedTagsList() const;
    void setSelectedTags(const QVariantList &tags);
    void setSelectedTags(const QList<Tag> &tags);
    bool allowCreate() const { return m_allowCreate; }
    void setAllowCreate(bool allowCreate);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    QVariantList chips() const;
    QString leadingSuggestion() const { return m_leading; }
    void setLeadingSuggestion(const QString &text);
    const QList<Tag> &currentSuggestions() const { return m_suggestions; }
    QVariantList suggestionsList() const;
    int highlighted() const { return m_highlighted; }
    bool loading() const;

    Q_INVOKABLE void choose(int index);
    // Enter: the highlighted suggestion when there is one, else the typed text.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void remove(int index);
    // Arrow keys: moves through the suggestions, back to none past either end.
    Q_INVOKABLE void moveHighlight(int step);

Q_SIGNALS:
    void changed(const QVariantList &tags);
    void selectedTagsChanged();
    void allowCreateChanged();
    void queryChanged();
    void suggestionsChanged();
    void leadingChosen();
    void tagsChanged();
    // After the frame: the view gives the input field the keyboard focus.
    void focusRequested();

private:
    QList<Tag> allTags() const;
    void report(const QList<Tag> &tags);
    void clearAndRefocus();
    void refresh();
    int rowCount() const;

    QList<Tag> m_selected;
    bool m_allowCreate = false;
    QString m_query;
    QString m_leading;
    QList<Tag> m_suggestions;
    int m_highlighted = -1; // a row of the shown list: the leading action, then the tags
};
