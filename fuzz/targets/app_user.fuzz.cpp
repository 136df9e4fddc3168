// The signed-in user as "user/authenticate" answers it.
#include "app.log.h"
#include "fuzz.support.h"
#include "json.decode.h"

#include "row.json.h"

#include "services/user.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    quietAppLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // JsonTypeError is an accepted answer to a body of the wrong shape; an exception of another
    // type would escape and end the run.
    try {
        (void)User::fromJson(decodeJsonObject(fuzz::text(data, size)));
    } catch (const JsonTypeError &) {
    }
    return 0;
}
