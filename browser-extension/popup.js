// The toolbar popup: the page's title (editable), a collection and tags,
// then the outcome of the save.
'use strict';

const { api, ask, savePage } = BrinkaCapture;
const text = (key, ...substitutions) => api.i18n.getMessage(key, substitutions);
const element = (id) => document.getElementById(id);

document.documentElement.lang = api.i18n.getUILanguage();
document.documentElement.dir = text('@@bidi_dir');
for (const node of document.querySelectorAll('[data-text]'))
  node.textContent = text(node.dataset.text);
for (const node of document.querySelectorAll('[data-placeholder]'))
  node.placeholder = text(node.dataset.placeholder);

let tab = null;
let duplicateItem = '';

function say(message, isError = false) {
  element('outcome').textContent = message;
  element('outcome').classList.toggle('error', isError);
}

function showAnswer(answer) {
  element('save').disabled = false;
  element('duplicate').hidden = answer.outcome !== 'duplicate';
  switch (answer.outcome) {
  case 'saved':
    say(text('saved'));
    break;
  case 'waiting':
    say(text('waiting'));
    break;
  case 'duplicate':
    duplicateItem = answer.item || '';
    say(answer.collection ? text('alreadySavedIn', answer.collection, answer.savedOn)
                          : text('alreadySaved', answer.savedOn));
    break;
  default:
    say(answer.error || text('failed'), true);
  }
}

async function save(force) {
  element('save').disabled = true;
  element('duplicate').hidden = true;
  say(text('saving'));
  const chosen = element('collection').value;
  const tags = element('tags').value.split(',').map((tag) => tag.trim()).filter(Boolean);
  const extra = { title: element('title').value.trim(), tags, force };
  if (chosen)
    extra.collection = Number(chosen);
  showAnswer(await savePage(tab, extra));
}

async function loadCollections() {
  const select = element('collection');
  select.append(new Option(text('unsorted'), ''));
  const answer = await ask({ kind: 'collections' });
  if (answer.outcome !== 'collections') {
    if (answer.outcome === 'error')
      say(answer.error, true);
    return;
  }
  for (const collection of answer.collections)
    select.append(new Option(collection.name, String(collection.id)));
}

element('form').addEventListener('submit', (event) => {
  event.preventDefault();
  save(false);
});
element('again').addEventListener('click', () => save(true));
element('open').addEventListener('click', async () => {
  if (duplicateItem)
    await ask({ kind: 'open', item: duplicateItem });
  window.close();
});

(async () => {
  [tab] = await api.tabs.query({ active: true, currentWindow: true });
  element('title').value = tab ? tab.title || '' : '';
  await loadCollections();
})();
