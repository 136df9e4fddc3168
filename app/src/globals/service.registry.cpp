/*
 * Sets the ownership explicitly, which overrides what the engine would infer.
 */
#include "service.registry.h"

#include <QJSEngine>

void keepCppOwnership(QObject *instance)
{
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
}
