// LuaScript: a generated Lua script of a given size, in UTF-8, for timing the Lua mode.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Mostly code and comments; about a third of it is string literals, half of
// those Russian, with a long-bracket string and a long comment now and then.
namespace lua_script {

constexpr std::string_view Russian[] = {"\"Привет, мир\"", "'Заявка отклонена: '", "\"Цена выше лимита\"",
                                        "[[Позиция\nзакрыта]]"};
constexpr std::string_view Latin[] = {"\"Hello, world\"", "'order rejected: '", "\"price above limit\"",
                                      "[[position\nclosed]]"};

inline std::string Function(unsigned n) {
    const std::string id = std::to_string(n);
    std::string text = "function handlers.check" + id + "(order, limit) -- проверка заявки " + id + "\n";
    text += "  local price = order.price * 1.05 + limit / 2\n";
    text += "  if price > limit then message(" + std::string(Russian[n % 4]) + " .. price) end\n";
    text += "  log(" + std::string(Latin[n % 4]) + ", order.id, " + std::string(Latin[(n + 1) % 4]) + ")\n";
    text += "  local status = " + std::string(Russian[(n + 2) % 4]) + " -- итог\n";
    text += "  notify(\"order \" .. order.id .. \" done, status: \" .. status, 'ok', \"x\")\n";
    if (n % 16 == 0) text += "  --[[ разбор отложен:\n     см. ниже ]]\n";
    text += "  return status, price - limit, order.qty * 2\nend\n\n";
    return text;
}

}  // namespace lua_script


inline std::string MakeLuaScript(std::size_t size) {
    // Lua allows a function at most 131071 functions inside it, so they come in groups.
    constexpr unsigned GroupSize = 1000;
    std::string script = "local handlers, groups = {}, {}\n\n";
    for (unsigned n = 0; script.size() < size; ++n) {
        if (n % GroupSize == 0) script += (n == 0 ? "" : "end\n") + std::string("groups[#groups + 1] = function()\n");
        script += lua_script::Function(n);
    }
    return script + "end\n";
}
