// RealWorldScripts: Lua scripts of the kinds users keep in Russian, for the repair's proofs and measurements.
#pragma once

#include <string>

// Gives three sample scripts as UTF-8 text, each under a name that tells which one a result
// belongs to. Together they put Cyrillic into line comments, block comments and strings in single
// quotes, double quotes and long brackets. A user walks the array below and can break or convert
// each Text as it needs.
struct RealWorldScript {
    const char* Name;
    std::string Text;  // UTF-8
};

// The first script breaks its lines with CR LF, the other two with LF alone. The last one holds ₽,
// which windows-1251 has no byte for, so it cannot be converted whole; the characters of the first
// two all have a form there.
inline const RealWorldScript RealWorld[] = {
    {"trading terminal robot",
     "-- Робот для терминала: покупает при пересечении средних\r\n"
     "-- Автор: Иван Петров, версия 1.2 (№ 7)\r\n"
     "local CLASS = \"TQBR\"\r\n"
     "local SEC = \"SBER\"\r\n"
     "local is_run = true\r\n"
     "\r\n"
     "function OnStop()\r\n"
     "    is_run = false\r\n"
     "    message(\"Робот остановлен\", 1)\r\n"
     "end\r\n"
     "\r\n"
     "function main()\r\n"
     "    message('Запуск робота: ' .. SEC, 1)\r\n"
     "    while is_run do\r\n"
     "        local price = getParamEx(CLASS, SEC, \"LAST\").param_value\r\n"
     "        if tonumber(price) == 0 then\r\n"
     "            message(\"Нет цены — ждём «открытия» сессии\", 2)  -- торги ещё не начались\r\n"
     "        end\r\n"
     "        sleep(1000)\r\n"
     "    end\r\n"
     "end\r\n"},
    {"game mod",
     "--[[\n"
     "  Мод «Выживание»: локализация предметов и подсказок.\n"
     "  Ёлки, ящики, шкафы — всё, что игрок может обыскать.\n"
     "]]\n"
     "local L = {}\n"
     "L.items = {\n"
     "    axe = \"Топор\",\n"
     "    saw = 'Пила',\n"
     "    tree = \"Ёлка\",  -- зимой\n"
     "    crate = [[Деревянный ящик\n(можно разобрать)]],\n"
     "}\n"
     "L.hints = {\n"
     "    \"Нажмите E, чтобы обыскать\",\n"
     "    \"Щит: защита +5, вес 3 кг\",\n"
     "}\n"
     "function L.Say(player, text)\n"
     "    player:ChatPrint(\"[Мод] \" .. text)  -- сообщение в чат\n"
     "end\n"
     "return L\n"},
    {"configuration table",
     "return {\n"
     "  title = \"Настройки\",\n"
     "  greeting = \"Привет, мир!\",\n"
     "  menu = { \"Начать игру\", \"Загрузить\", \"Выход\" },  -- главное меню\n"
     "  money = \"Цена: 100 ₽\",\n"
     "}\n"},
};
