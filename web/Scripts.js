// Scripts: Lua scripts opened or dropped, each run in a mode by the worker, its result a download and its findings a list.

// The words for each mode, and what its download is called.
const Modes = {
  escape: { doing: 'Экранирование', done: 'Строки экранированы', file: (name) => name },
  decode: { doing: 'Раскодирование', done: 'Экранирование снято', file: (name) => name },
  check: { doing: 'Проверка', done: 'Проверено', file: (name) => `${name}.check.txt` },
  repair: { doing: 'Исправление кодировки', done: 'Кодировка исправлена', file: (name) => name },
};
const Severities = { error: 'ошибка', warning: 'предупреждение' };
// A long list stays usable; the download and the command hold them all.
const FindingsShown = 1000;

function SizeText(size) {
  if (size < 1024) return `${size} Б`;
  if (size < 1024 * 1024) return `${(size / 1024).toFixed(1)} КБ`;
  return `${(size / 1024 / 1024).toFixed(1)} МБ`;
}

function FindingsText(count) {
  const tens = count % 100;
  const ones = count % 10;
  if (tens >= 11 && tens <= 14) return `${count} замечаний`;
  if (ones === 1) return `${count} замечание`;
  if (ones >= 2 && ones <= 4) return `${count} замечания`;
  return `${count} замечаний`;
}

class Script {
  constructor(worker, settings, name, bytes, list) {
    this.worker = worker;
    this.settings = settings;
    this.name = name;
    this.bytes = bytes;
    this.decoder = ShownDecoder(bytes);
    const item = document.getElementById('script-template').content.firstElementChild.cloneNode(true);
    this.item = item;
    this.progress = item.querySelector('progress');
    this.status = item.querySelector('.script-status');
    this.download = item.querySelector('.download');
    this.findings = item.querySelector('.findings');
    this.text = item.querySelector('.script-text textarea');
    this.details = item.querySelector('.script-text');
    this.runs = 0;
    item.querySelector('.script-name').textContent = name;
    item.querySelector('.script-about').textContent = SizeText(bytes.length);
    item.querySelector('.modes').setAttribute('aria-label', `Что сделать со скриптом ${name}`);
    this.text.setAttribute('aria-label', `Текст скрипта ${name}`);
    for (const button of item.querySelectorAll('.modes button')) {
      button.addEventListener('click', () => this.run(button.dataset.mode));
    }
    // A large text is put in its box only when someone looks at it.
    this.details.addEventListener('toggle', () => this.showText());
    list.append(item);
  }

  showText() {
    if (this.text.dataset.filled) return;
    this.text.value = this.decoder.decode(this.bytes);
    this.text.dataset.filled = 'yes';
  }

  // A run asked for while another is under way replaces it here: the
  // earlier one's answer, when it comes, is not shown.
  async run(mode) {
    const words = Modes[mode];
    const run = ++this.runs;
    this.item.dataset.state = 'running';
    this.status.textContent = `${words.doing}…`;
    this.progress.hidden = false;
    this.progress.value = 0;
    this.download.hidden = true;
    this.findings.replaceChildren();
    if (this.download.href) URL.revokeObjectURL(this.download.href);
    // The worker takes a copy: the script's own bytes stay here for the next run.
    const answer = await this.worker.request(mode, this.bytes.slice(), {
      name: this.name, strings: this.settings.strings(), luaVersion: this.settings.luaVersion(),
    }, (fraction) => {
      if (run === this.runs) this.progress.value = fraction;
    });
    if (run !== this.runs) return;
    this.progress.hidden = true;
    if (!answer.ok) {
      this.status.textContent = `Ошибка: ${answer.message}`;
      this.item.dataset.state = 'failed';
      return;
    }
    const found = answer.findings ? `; ${FindingsText(answer.findings.length)}` : '';
    this.status.textContent = `${words.done}${found} (${Math.round(answer.took)} мс)`;
    this.offer(answer.output, words.file(this.name));
    if (answer.findings) this.list(answer.findings);
    this.item.dataset.state = 'done';
    this.item.dataset.mode = mode;
  }

  // The result is the program's bytes as they are: in the script's own
  // encoding, or the one the repair chose.
  offer(bytes, fileName) {
    this.download.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    this.download.download = fileName;
    this.download.textContent = `Скачать ${fileName} (${SizeText(bytes.length)})`;
    this.download.hidden = false;
  }

  list(findings) {
    for (const finding of findings.slice(0, FindingsShown)) {
      const { line, column } = finding.range.start;
      const item = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.className = `severity-${finding.severity}`;
      const severity = Severities[finding.severity] ?? finding.severity;
      button.textContent = `строка ${line}, столбец ${column}: ${severity} [${finding.code}] ${finding.message}`;
      button.addEventListener('click', () => this.reveal(finding.range));
      item.append(button);
      this.findings.append(item);
    }
    if (findings.length > FindingsShown) {
      const more = document.createElement('li');
      more.textContent = `и ещё ${findings.length - FindingsShown} (все — в отчёте проверки)`;
      this.findings.append(more);
    }
  }

  // The finding's place, selected in the script's text and scrolled to.
  reveal(range) {
    this.details.open = true;
    this.showText();
    const [start, end] = ShownRange(this.bytes, this.decoder, range);
    this.text.focus();
    this.text.setSelectionRange(start, Math.max(end, start + 1));
    const lineHeight = parseFloat(getComputedStyle(this.text).lineHeight) || 18;
    const line = this.text.value.slice(0, start).split('\n').length - 1;
    this.text.scrollTop = Math.max(0, (line - 3) * lineHeight);
  }
}

class Scripts {
  constructor(worker, settings) {
    this.worker = worker;
    this.settings = settings;
    this.scripts = [];
    this.list = document.getElementById('script-list');
    this.all = document.getElementById('all-scripts');
    const input = document.getElementById('open-scripts');
    document.getElementById('open-button').addEventListener('click', () => input.click());
    input.addEventListener('change', () => {
      this.open(input.files);
      input.value = '';
    });
    for (const button of this.all.querySelectorAll('button')) {
      button.addEventListener('click', () => this.scripts.forEach((script) => script.run(button.dataset.mode)));
    }
    this.dropOnto(document.body, document.getElementById('drop-zone'));
  }

  // Files dropped anywhere on the page are opened, rather than the browser
  // leaving the page for them; text dropped into a box stays the box's.
  dropOnto(area, zone) {
    const files = (event) => event.dataTransfer && [...event.dataTransfer.types].includes('Files');
    area.addEventListener('dragover', (event) => {
      if (!files(event)) return;
      event.preventDefault();
      zone.classList.add('over');
    });
    area.addEventListener('dragleave', () => zone.classList.remove('over'));
    area.addEventListener('drop', (event) => {
      if (!files(event)) return;
      event.preventDefault();
      zone.classList.remove('over');
      this.open(event.dataTransfer.files);
    });
  }

  async open(files) {
    for (const file of [...files]) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      this.scripts.push(new Script(this.worker, this.settings, file.name, bytes, this.list));
    }
    this.all.hidden = this.scripts.length < 2;
  }
}
