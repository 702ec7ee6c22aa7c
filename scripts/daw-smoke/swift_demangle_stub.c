/* Preloaded with AddressSanitizer's runtime into Ardour (scripts/daw-smoke.sh).

   The runtime initialises inside the first intercepted call, which in Ardour's interpreter is a
   library constructor running bindtextdomain with glibc's translation lock held for writing.
   Part of that initialisation looks up "swift_demangle"; the failed lookup translates its error
   message, which takes and releases the same lock, and the interpreter then hangs at its own
   bindtextdomain. With the symbol present the lookup succeeds and translates nothing. A null
   result means "not a Swift name", so the runtime demangles as before. */

#include <stddef.h>
#include <stdint.h>

char* swift_demangle (const char* mangled, size_t length, char* out, size_t* outLength, uint32_t flags)
{
    (void) mangled;
    (void) length;
    (void) out;
    (void) outLength;
    (void) flags;
    return NULL;
}
