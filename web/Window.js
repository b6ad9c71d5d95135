// Window: the desktop window's job, as its button does it: the input's text to escapes, or the error box's words.

const Cp1251Text = new TextDecoder('windows-1251');
const Utf8Text = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
const Utf8Bytes = new TextEncoder();

// The window's edit control holds its lines broken by CR LF; a text area
// gives them broken by LF alone. Put right here, as a platform layer would.
function WindowText(value) {
  return value.replace(/\r\n|\r|\n/g, '\r\n');
}

// The error box's own addition to a message (platform/Application.cpp's
// WithFullStop): a full stop after it, unless it ends in one or in a sign
// that sorts before it.
function WithFullStop(message) {
  return message.length > 0 && message.at(-1) > '.' ? `${message}.` : message;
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
  // no stale result behind. Strings in windows-1251 are the window's own job,
  // done by the module as the window does it, over the box's UTF-16 text;
  // strings in UTF-8 are the command's text filter's, which the window lacks.
  async Button1Click() {
    if (this.settings.strings() === 'cp1251') await this.show('window', null, { text: WindowText(this.Memo1.value) }, Utf8Text);
    else await this.show('escapeText', Utf8Bytes.encode(WindowText(this.Memo1.value)), {}, Cp1251Text);
  }

  // Escapes of bytes that are no UTF-8 text cannot be shown as text: said so,
  // rather than shown with characters replaced.
  async Decode() {
    await this.show('decodeText', Utf8Bytes.encode(this.Memo1.value), {}, new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }));
  }

  async show(run, bytes, options, decoder) {
    const click = ++this.clicks;
    this.Memo2.value = '';
    this.error.hidden = true;
    const answer = await this.worker.request(run, bytes, { ...options, strings: this.settings.strings() });
    if (click !== this.clicks) return;
    if (answer.ok) {
      try {
        this.Memo2.value = decoder.decode(answer.output);
      } catch {
        this.fail(NotUtf8Text);
      }
    } else {
      this.fail(WithFullStop(answer.message));
      // The character is selected in the input, to be seen when it is next
      // looked at: the window's place, lines at LF and a column a character.
      const range = answer.line ? BoxRange(this.Memo1.value, answer.line, answer.column) : null;
      if (range) this.Memo1.setSelectionRange(...range);
    }
    document.body.dataset.answered = String(click);
  }

  fail(message) {
    this.errorText.textContent = message;
    this.error.hidden = false;
  }
}
