// main: the page's parts, each given the worker it runs on.

// The window's short texts have a worker of their own, so a long script in
// the other never keeps the button waiting.
const Quick = new WorkerClient();
const Long = new WorkerClient();
const PageSettings = new Settings();
const Form1 = new TForm1(Quick, PageSettings);
const ScriptTools = new Scripts(Long, PageSettings);

document.getElementById('decode-text').addEventListener('click', () => Form1.Decode());
document.getElementById('copy-output').addEventListener('click',
  () => CopyOutput(document.getElementById('Memo2'), document.getElementById('copy-status')));
