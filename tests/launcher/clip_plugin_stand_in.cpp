// Shared objects that stand in the clip plugin's place for the loader's tests
// (vb_clip_loader_test.cpp), one kind a build:
//   KORRIN_STAND_IN_OTHER_VERSION  exports the entry, but answers no version
//                                  of this launcher, as a plugin of another
//                                  build would;
//   KORRIN_STAND_IN_NEEDS_GONE     exports the entry, but needs a library
//                                  (KORRIN_STAND_IN_GONE) that is not where
//                                  the loader looks for libraries;
//   KORRIN_STAND_IN_NO_ENTRY       a shared object without the entry.
#include "vb/clip_plugin.h"

#if defined(KORRIN_STAND_IN_GONE)
int GoneLibraryFunction()
{
    return 1;
}
#elif defined(KORRIN_STAND_IN_OTHER_VERSION)
extern "C" const vb::ClipLibrary* korrin_clip_library(int)
{
    return nullptr;
}
#elif defined(KORRIN_STAND_IN_NEEDS_GONE)
int GoneLibraryFunction();
extern "C" const vb::ClipLibrary* korrin_clip_library(int)
{
    static const int gone = GoneLibraryFunction();
    (void)gone;
    return nullptr;
}
#elif defined(KORRIN_STAND_IN_NO_ENTRY)
extern "C" int korrin_not_a_clip_plugin()
{
    return 0;
}
#else
#error "say which stand-in to build"
#endif
