// Corpus: a deterministic Russian prose text in windows-1251 for timing the encoder and filter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "codepage/Cp1251.h"

// Mostly Russian words, with Latin words, numbers, punctuation, apostrophes,
// underscores and CR LF line ends, so that every branch of the encoder is hit
// in proportions like a real text's. The same size always gives the same text.
inline std::string MakeCorpus(std::size_t size) {
    static const char* const Russian[] = {
        "и", "в", "не", "на", "что", "он", "она", "как", "это", "было", "сказал", "человек", "время", "дело",
        "жизнь", "день", "рука", "работа", "слово", "место", "глаза", "вопрос", "дом", "сторона", "страна",
        "мир", "случай", "голова", "ребёнок", "сила", "конец", "вид", "система", "часть", "город", "отношение",
        "женщина", "деньги", "земля", "машина", "вода", "отец", "проблема", "час", "право", "нога", "решение",
        "дверь", "образ", "история", "власть", "закон", "война", "бог", "голос", "тысяча", "книга",
        "возможность", "результат", "ночь", "стол", "имя", "область", "статья", "число", "компания", "народ",
        "жена", "группа", "развитие", "процесс", "суд", "условие", "средство", "начало", "свет", "пора", "путь",
        "душа", "уровень", "форма", "связь", "минута", "улица", "вечер", "качество", "мысль", "дорога", "мать",
        "действие", "месяц", "государство", "язык", "любовь", "взгляд", "мама", "век", "школа", "цель", "ещё",
        "объём", "подъезд", "Москва", "Пётр", "Щукин", "ЭВМ", "ЮНЕСКО",
    };
    static const char* const Latin[] = {"Lua", "string", "don't", "it's", "user_name", "max_value", "OK",
                                         "HTTP", "print", "local_var", "O'Brien", "ASCII", "UTF", "world"};
    // The comma stands three times among the 14 marks, so it is drawn about three times as often
    // as each other one. None of these marks starts a new sentence, not even "!" or "?".
    static const char* const Marks[] = {",", ",", ",", ";", ":", " —", "!", "?", "...", " (", ")", " «", "»", " №"};

    std::vector<std::string> russian;
    // Converted before use, so that text.size() counts windows-1251 bytes and a Russian letter is
    // the single byte that the capitalising step below relies on.
    for (const char* w : Russian) russian.push_back(codepage::Utf8ToCp1251(w));
    std::vector<std::string> marks;
    for (const char* m : Marks) marks.push_back(codepage::Utf8ToCp1251(m));

    // The fixed seed and the plain remainder in pick keep the text repeatable: the standard fixes
    // mt19937's numbers but not those of its distributions. An added, dropped or reordered pick,
    // or a list of another length, changes the text.
    std::mt19937 random(1251);
    const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::string text;
    text.reserve(size + 64);
    bool sentenceStart = true;
    while (text.size() < size) {
        const std::size_t kind = pick(100);
        std::string word;
        // Of 100 kinds, 84 give a Russian word, 9 a Latin one and 7 a number: 93 to 96 below 100,
        // 97 to 99 below 100000.
        if (kind < 84) {
            word = russian[pick(russian.size())];
        } else if (kind < 93) {
            word = Latin[pick(std::size(Latin))];
        } else {
            word = std::to_string(pick(kind < 97 ? 100 : 100000));
        }
        if (sentenceStart) {
            // Read as unsigned because a signed char never reaches 0xE0. Latin letters and digits
            // lie below both limits and stay as they are; "и", 0xE8, becomes 0xC8.
            unsigned char& first = reinterpret_cast<unsigned char&>(word[0]);
            if (first >= 0xE0) first = static_cast<unsigned char>(first - 0x20);  // а..я to А..Я
            if (first == 0xB8) first = 0xA8;                                     // ё to Ё
            sentenceStart = false;
        }
        text += word;
        const std::size_t after = pick(100);
        if (after < 6) {
            text += ".";
            sentenceStart = true;
            text += pick(5) == 0 ? "\r\n" : " ";
        } else if (after < 18) {
            text += marks[pick(marks.size())];
            text += ' ';
        } else {
            text += ' ';
        }
    }
    // The last word or mark can run past size, so the tail is cut, even in mid-word or between CR
    // and LF.
    text.resize(size);
    return text;
}
