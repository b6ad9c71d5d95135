// Window: the desktop window's job, as its button does it: the input's text to escapes, or the error box's words.

const Cp1251Text = new TextDecoder('windows-1251');
const Utf8Bytes = new TextEncoder();

// The window reads its box's lines as windows-1251 text broken by CR LF; a
// text area gives them broken by LF alone.
function WindowText(value) {
  return Utf8Bytes.encode(value.replace(/\r\n|\r|\n/g, '\r\n'));
}

// The program says where a fault stands as NAME:LINE:COLUMN; the window's
// error box as "line L, column C", ended with a full stop.
function WindowFault(message, name) {
  const place = /^(\d+):(\d+): (.*)$/s.exec(message.startsWith(`${name}:`) ? message.slice(name.length + 1) : message);
  const text = place ? `line ${place[1]}, column ${place[2]}: ${place[3]}` : message;
  return {
    message: text.length > 0 && text.at(-1) > '.' ? `${text}.` : text,
    line: place ? Number(place[1]) : 0,
    column: place ? Number(place[2]) : 0,
  };
}

// Where the character at line and column (counted in characters, from 1)
// stands in the box's value, in the UTF-16 units a selection counts.
function BoxRange(value, line, column) {
  const lines = value.split('\n');
  if (line < 1 || line > lines.length) return null;
  const before = lines.slice(0, line - 1).reduce((size, text) => size + text.length + 1, 0);
  const characters = [...lines[line - 1]];
  if (column < 1 || column > characters.length) return null;
  const start = before + characters.slice(0, column - 1).join('').length;
  return [start, start + characters[column - 1].length];
}

const NotUtf8Text = 'Эти экранированные байты — не текст UTF-8: для них выберите строки в windows-1251.';

class TForm1 {
  constructor(worker, settings) {
    this.worker = worker;
    this.settings = settings;
    this.Memo1 = document.getElementById('Memo1');
    this.Button1 = document.getElementById('Button1');
    this.Memo2 = document.getElementById('Memo2');
    this.error = document.getElementById('window-error');
    this.errorText = document.getElementById('window-error-text');
    this.Button1.addEventListener('click', () => this.Button1Click());
    // Each click's answer replaces the one before; an older answer that
    // comes late is not shown over a newer one.
    this.clicks = 0;
  }

  // The output is emptied first, so an input that cannot be encoded leaves
  // no stale result behind.
  async Button1Click() {
    await this.show('window', WindowText(this.Memo1.value), Cp1251Text);
  }

  // Escapes of bytes that are no UTF-8 text cannot be shown as text: said so,
  // rather than shown with characters replaced.
  async Decode() {
    await this.show('decodeText', Utf8Bytes.encode(this.Memo1.value), new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }));
  }

  async show(run, bytes, decoder) {
    const click = ++this.clicks;
    this.Memo2.value = '';
    this.error.hidden = true;
    const answer = await this.worker.request(run, bytes, { strings: this.settings.strings() });
    if (click !== this.clicks) return;
    if (answer.ok) {
      try {
        this.Memo2.value = decoder.decode(answer.output);
      } catch {
        this.fail(NotUtf8Text);
      }
    } else {
      const fault = WindowFault(answer.message, '<input>');
      this.fail(fault.message);
      // The character is selected in the input, to be seen when it is next looked at.
      const range = BoxRange(this.Memo1.value, fault.line, fault.column);
      if (range) this.Memo1.setSelectionRange(...range);
    }
    document.body.dataset.answered = String(click);
  }

  fail(message) {
    this.errorText.textContent = message;
    this.error.hidden = false;
  }
}
