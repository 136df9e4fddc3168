#include "rearrange.instructions.h"

#include "services/nav.service.h"
#include "storage/storage.service.h"

RearrangeInstructions::RearrangeInstructions()
    : Screen(QStringLiteral("practice/RearrangeInstructionsView.qml"))
{
}

bool RearrangeInstructions::seen()
{
    return StorageService::box().read(seenKey).toBool(false);
}

void RearrangeInstructions::ok()
{
    if (!mounted())
        return;
    StorageService::box().write(seenKey, true);
    close();
}

void RearrangeInstructions::dismiss()
{
    if (mounted())
        close();
}

// Through the navigation service while the dialog is on top, as a modal
// dialog is; should anything have opened above it, only its own entry goes.
void RearrangeInstructions::close()
{
    NavService &nav = NavService::g();
    if (nav.navigator()->top() == this)
        nav.back();
    else
        finish();
}
