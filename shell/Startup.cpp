#include "shell/Startup.h"

#include <mutex>

#include "document/CUG.h"
#include "document/CreateUg2DocObject.h"
#include "registry/DocumentFactories.h"
#include "registry/ModuleRegistry.h"
#include "shell/BuiltInModules.h"
#include "shell/DocumentClasses.h"

void StartUpGlobals()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterDocumentClasses();
        SetDefaultDocumentFactories({&CUG::CreateInstance, &CreateUg2DocObject});
        RegisterBuiltInModules(ModuleRegistry::Instance());
    });
}
