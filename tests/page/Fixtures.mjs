// Fixtures: scripts as users have them: UTF-8, windows-1251, one an editor broke, one with a character windows-1251 lacks.
const cp1251 = new TextDecoder('windows-1251');
// windows-1251's bytes of a text; every character of the fixtures has one.
function Cp1251(text) {
    const table = new Map();
    for (let byte = 0; byte < 256; ++byte) table.set(cp1251.decode(Uint8Array.of(byte)), byte);
    return Buffer.from([...text].map((c) => table.get(c)));
}
// UTF-8 read as windows-1251 and saved as UTF-8 again: what an editor leaves.
function Misread(text) {
    return cp1251.decode(Buffer.from(text, 'utf8'));
}

const quest = `-- Задание: встреча у ворот
local greeting = "Привет, путник!"
local again = "\\207\\240\\232\\226\\229\\242"
local long = [[Длинная
строка]]
print(greeting .. '№1', again, long) -- ок
`;

export const Scripts = [
    { name: 'quest.lua', bytes: Buffer.from(quest, 'utf8') },
    { name: 'old.lua', bytes: Cp1251('local name = "Старый скрипт"\r\nprint(name, "\\192")\r\n') },
    {
        name: 'broken.lua',
        bytes: Buffer.concat([
            Buffer.from('local a = "Целое"\nlocal b = "', 'utf8'), Cp1251('Кусок из windows-1251'),
            Buffer.from(`"\nlocal c = "${Misread('Дважды')}" -- ${Misread('комментарий')}\n`, 'utf8'),
        ]),
    },
    // Escapes that Lua 5.1 reads as text and later versions as characters.
    { name: 'versions.lua', bytes: Buffer.from('local a = "\\x41\\u{416}Ж" -- \\z\nlocal b = \'\\65\\z\n  Щ\'\n', 'utf8') },
];

// Opened by dropping it onto the page rather than through the file dialog.
export const Dropped = { name: 'foreign.lua', bytes: Buffer.from('local a = "Привет"\nprint("中文")\n', 'utf8') };
