/*
 * Declares the colour scheme and the object through which QML reads it. A ColorScheme is a plain
 * set of colours that fromSeed() fills for light or dark; lightTheme() and darkTheme() hold the
 * two built from seedColor. ThemeColors stores no colours itself: each getter asks for the current
 * dark-mode flag and reads from the matching scheme, and changed() tells bindings to read again.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// A Material 3 colour scheme: tonal palettes of constant hue and chroma in
// CIE LCh, derived from one seed colour.
struct ColorScheme
{
    // An "on" colour is for content drawn over the colour it is named after. A new role has to be
    // set in both branches of fromSeed(), or it stays an invalid QColor in one mode; views also
    // need a property and a getter for it.
    QColor primary, onPrimary, primaryContainer;
    QColor secondary, onSecondary, secondaryContainer;
    QColor error, onError;
    QColor surface, onSurface, surfaceContainer, surfaceContainerHighest, onSurfaceVariant;
    QColor outline, inverseSurface, inverseOnSurface;

    // Of the seed only hue and chroma count; its lightness is dropped, since each role has a fixed
    // tone.
    static ColorScheme fromSeed(QColor seed, bool dark);
};

inline const QColor seedColor = QColor(0x70, 0xB7, 0xFF);
// The same object on each call, so the reference may be kept.
const ColorScheme &lightTheme();
const ColorScheme &darkTheme();

// The scheme of the current dark-mode flag, for the views.
class ThemeColors : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY changed)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY changed)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY changed)
    Q_PROPERTY(QColor error READ error NOTIFY changed)
    Q_PROPERTY(QColor onError READ onError NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest NOTIFY changed)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY changed)
    Q_PROPERTY(QColor outline READ outline NOTIFY changed)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface NOTIFY changed)
    Q_PROPERTY(QColor inverseOnSurface READ inverseOnSurface NOTIFY changed)

public:
    explicit ThemeColors(QObject *parent = nullptr);
    // Makes a new object without a parent, which the caller has to own. Neither engine is used, so
    // the forward declarations are enough.
    static ThemeColors *create(QQmlEngine *, QJSEngine *) { return new ThemeColors; }

    QColor primary() const { return scheme().primary; }
    QColor onPrimary() const { return scheme().onPrimary; }
    QColor primaryContainer() const { return scheme().primaryContainer; }
    QColor secondary() const { return scheme().secondary; }
    QColor onSecondary() const { return scheme().onSecondary; }
    QColor secondaryContainer() const { return scheme().secondaryContainer; }
    QColor error() const { return scheme().error; }
    QColor onError() const { return scheme().onError; }
    QColor surface() const { return scheme().surface; }
    QColor onSurface() const { return scheme().onSurface; }
    QColor surfaceContainer() const { return scheme().surfaceContainer; }
    QColor surfaceContainerHighest() const { return scheme().surfaceContainerHighest; }
    QColor onSurfaceVariant() const { return scheme().onSurfaceVariant; }
    QColor outline() const { return scheme().outline; }
    QColor inverseSurface() const { return scheme().inverseSurface; }
    QColor inverseOnSurface() const { return scheme().inverseOnSurface; }

Q_SIGNALS:
    // One signal serves all the properties, because a change of the flag swaps the whole scheme at
    // once.
    void changed();

private:
    bool dark() const;
    // Chosen anew on each read and not cached, so there is no copy here to bring up to date when
    // the flag changes.
    const ColorScheme &scheme() const { return dark() ? darkTheme() : lightTheme(); }
};
