#include "platform/web/page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/sdl/canvas_view.h"

namespace web {

namespace {
engine::World* g_world = nullptr;
AutomationRunner g_automation;
bool g_automationRunning = false;
std::string g_automationScript;  // the lines of the run under way

// The end of an automation run: the page is told, and the next frame draws what the lines did.
void FinishAutomation(int code, std::string message) {
    g_automationRunning = false;
    EM_ASM({ Module.tilemoorDone($0, UTF8ToString($1)); }, code, message.c_str());
    if (g_world) g_world->Post([] {});  // wakes a loop at rest
}
}  // namespace

// Whether the game plays typed text now, for the page: it offers the phone's keyboard only then.
void TellTextWanted(bool wanted) {
    EM_ASM(
        {
            if (Module.tilemoorTextWanted) Module.tilemoorTextWanted(!!$0);
        },
        wanted);
}

void AttachWorld(engine::World* world, AutomationRunner automation) {
    if (g_world && g_world != world) g_world->SetTextWantedListener({});
    g_world = world;
    g_automation = world ? std::move(automation) : AutomationRunner();
    if (world) world->SetTextWantedListener(TellTextWanted);
    TellTextWanted(world && world->textWanted());
}

std::string ObjectRectText(const engine::World& world, const std::string& path, double cssWidth,
                           double cssHeight) {
    std::vector<engine::GameObject*> found;
    for (engine::GameObject* object : world.FindAll(path))
        if (object->activeInHierarchy()) found.push_back(object);
    if (found.size() != 1 || cssWidth <= 0 || cssHeight <= 0) return "";
    const engine::Rect r = found.front()->CanvasRect();
    // The letterbox of the canvas in CSS pixels: the same fit the renderer makes in device pixels.
    const frontend::CanvasView view =
        frontend::CanvasView::Fit(static_cast<int>(cssWidth), static_cast<int>(cssHeight));
    const engine::Vec2 topLeft = view.ToDevice({r.x, r.y + r.h});
    const engine::Vec2 bottomRight = view.ToDevice({r.x + r.w, r.y});
    char text[96];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f %.2f", topLeft.x, topLeft.y,
                  bottomRight.x - topLeft.x, bottomRight.y - topLeft.y);
    return text;
}

}  // namespace web

extern "C" {

// The back key, from the page (the browser's history back).
EMSCRIPTEN_KEEPALIVE void tilemoor_back(void) {
    if (engine::World* world = web::g_world) world->Post([world] { world->BackKey(); });
}

// Text typed in the page (the phone's on-screen keyboard), played as the desktop's typed text.
EMSCRIPTEN_KEEPALIVE void tilemoor_type_text(const char* utf8) {
    if (!utf8 || !*utf8) return;
    if (engine::World* world = web::g_world)
        world->Post([world, text = std::string(utf8)] { world->TypeText(text); });
}

// The rectangle of the object named `name` in CSS pixels of the canvas element, or "".
EMSCRIPTEN_KEEPALIVE const char* tilemoor_object_rect(const char* name) {
    static std::string answer;
    answer.clear();
    double width = 0, height = 0;
    if (web::g_world && name &&
        emscripten_get_element_css_size("#canvas", &width, &height) == EMSCRIPTEN_RESULT_SUCCESS)
        answer = web::ObjectRectText(*web::g_world, name, width, height);
    return answer.c_str();
}

// Runs script lines in the live game; the page hears the end through Module.tilemoorAutomationDone.
// The lines run from a browser task of their own, between two frames of the page (never inside a
// frame, since they step the world themselves).
EMSCRIPTEN_KEEPALIVE void tilemoor_automation_run(const char* text) {
    using web::FinishAutomation;
    if (!web::g_world || !web::g_automation)
        return FinishAutomation(2, "ERROR: the game is not running");
    if (web::g_automationRunning) return FinishAutomation(2, "ERROR: a script is already running");
    web::g_automationRunning = true;
    web::g_automationScript = text ? text : "";
    emscripten_async_call(
        [](void*) { web::g_automation(web::g_automationScript, FinishAutomation); }, nullptr, 0);
}
}
