#include "shell/Startup.h"

#include <mutex>

#include "document/CPlugin.h"
#include "document/CUG.h"
#include "document/CreateUg2DocObject.h"
#include "document/PlugDescriptionDecorator.h"
#include "platform/mfc/CObject.h"
#include "registry/DocumentFactories.h"
#include "registry/ModuleRegistry.h"
#include "shell/BuiltInModules.h"
#include "shell/DocumentClasses.h"

void StartUpGlobals()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Process-wide tables first: statics are destroyed in reverse, so
        // these outlive everything that is registered in them.
        (void)CClassRegistry::Global();
        PrepareDescriptionClaims();
        RegisterDocumentClasses();
        SetDefaultDocumentFactories(
            {&CUG::CreateInstance, &CreateUg2DocObject, &CPlugin::CreateInstance, &CPlugin2::CreateInstance});
        RegisterBuiltInModules(ModuleRegistry::Instance());
    });
}
