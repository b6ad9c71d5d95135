// ScriptText: a script's bytes shown as text, and a finding's place in them found in what is shown.

const Utf8Strict = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
const Cp1251Shown = new TextDecoder('windows-1251', { ignoreBOM: true });

// Only for showing the script: the results are the program's, which judges
// the encoding itself. A text that is no UTF-8 is shown as windows-1251, as
// the program reads such a file.
function ShownDecoder(bytes) {
  try {
    Utf8Strict.decode(bytes);
    return new TextDecoder('utf-8', { ignoreBOM: true });
  } catch {
    return Cp1251Shown;
  }
}

// A finding's range gives byte offsets into the script; the text area counts
// UTF-16 units of what it shows.
function ShownRange(bytes, decoder, range) {
  const at = (offset) => decoder.decode(bytes.subarray(0, offset)).length;
  return [at(range.start.offset), at(range.end.offset)];
}
