#include "app/model_commands.h"

#include <QAction>
#include <QObject>

#include <memory>

#include "app/dialog_hub.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/mesh_constructor_dialog.h"
#include "app/prompter.h"
#include "charts/translated_error.h"

#pragma push_macro("slots")
#undef slots
#include "interp/mesh_command.h"
#pragma pop_macro("slots")

namespace kestrane {

namespace {

// Keeps the commands as long as the window.
class ModelCommandsHolder : public QObject
{
public:
    ModelCommandsHolder(TMainForm &w)
        : QObject(&w),
          mesh(w.state(), w.commands().parts(), w.commands().forwardService(),
               w.commands().lineStore())
    { }
    MeshConstructorCommand mesh;
};

bool pressed(TMainForm &w, std::string_view name)
{
    const QAction *a = w.views().menus->action(name);
    return a && a->isChecked();
}

} // namespace

void WireModelCommands(TMainForm &w, bool dialogAtFirstVisit)
{
    auto *holder = new ModelCommandsHolder(w);
    TModConstr &dialog = w.dialogs().get<TModConstr>();
    holder->mesh.dialog = &dialog;
    if (dialogAtFirstVisit)
        w.commands().parts().meshConstructor = &dialog;

    MainMenus &menus = *w.views().menus;
    menus.wire("Newmodel2", [&w, holder] {
        MeshConstructorCommand::Mode mode;
        mode.layered = pressed(w, "SpeedButton21");
        mode.polygonal = pressed(w, "SpeedButton9");
        const Expected<void> result = holder->mesh.Newmodel2Click(mode);
        w.commands().RedrawModel();
        if (!result)
            w.prompter().error(TranslatedError(result.error()));
    });
}

} // namespace kestrane
