// Copy: the output box's text to the clipboard, told in words a screen reader reads out.

async function CopyOutput(box, status) {
  try {
    await navigator.clipboard.writeText(box.value);
  } catch {
    // A page from disk may have no clipboard interface: the older way.
    box.select();
    if (!document.execCommand('copy')) {
      status.textContent = 'Не удалось скопировать: выделите текст и нажмите Ctrl+C';
      return;
    }
  }
  status.textContent = box.value.length > 0 ? 'Скопировано' : 'Нечего копировать';
}
