#pragma once

#include "storage.container.h"

#include <optional>

// The application's named key-value containers, each opened on first use.
class StorageService
{
public:
    // Container "theme": the dark-mode flag, and whether the desktop's
    // preference is followed instead. Opened on first use.
    class Theme
    {
    public:
        void init();
        std::optional<bool> isDarkMode();
        void isDarkModeWrite(bool value);
        bool followsSystem();
        void followsSystemWrite(bool value);

    private:
        StorageContainer &box();

        std::shared_ptr<StorageContainer> m_box;
    };

    // Container "user": the signed-in user's record and the session cookie
    // with its expiry. Opened on first use; its file is owner-only.
    class User
    {
    public:
        void init();
        std::optional<QString> detail() { return text(detailKey); }
        std::optional<QString> cookie() { return text(cookieKey); }
        std::optional<QString> cookieExpires() { return text(cookieExpiresKey); }
        void detailWrite(const QString &value) { box().write(detailKey, value); }
        void cookieWrite(const QString &value) { box().write(cookieKey, value); }
        void cookieExpiresWrite(const QString &value) { box().write(cookieExpiresKey, value); }
        void detailRemove() { box().remove(detailKey); }
        void cookieRemove() { box().remove(cookieKey); }
        void cookieExpiresRemove() { box().remove(cookieExpiresKey); }

    private:
        static inline const QString detailKey = QStringLiteral("detail");
        static inline const QString cookieKey = QStringLiteral("cookie");
        static inline const QString cookieExpiresKey = QStringLiteral("cookieExpires");

        StorageContainer &box();
        // A stored value that is not a text counts as absent.
        std::optional<QString> text(const QString &key);

        std::shared_ptr<StorageContainer> m_box;
    };

    static Theme &theme();
    static User &user();
    // The default container, for one-time flags.
    static StorageContainer &box();
};
