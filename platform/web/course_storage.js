// The course folder of the web host: /courses in the program's memory,
// kept in the browser's IndexedDB, one record for each file (its bytes and
// time, under its name). Carried in each program's script before
// web_host.js, which gives the program the folder through it.
//
// What a program does to a file of the folder is noted as it happens, as
// on a disk: the bytes it writes where it writes them, a truncation, an
// append, a new file, a rename, a removal. At each wait the changes noted
// are applied to the stored files in one transaction that reads each file
// touched, applies them in order and writes it back. So the editor's save
// of one hole changes those 602 bytes of the stored file and nothing else,
// and two tabs saving different holes of one course both keep theirs; an
// Add appends to what is stored, whatever another tab appended before.
//
// Every tab hears of the files another one stored (a BroadcastChannel),
// reads them again into its folder, and tells the page (onFilesChanged),
// so that a running program reads the new bytes the next time it opens the
// file, as a native program would, and the page's list is never stale.

Module.tarvellStorage = (function () {
  const COURSES = "/courses";
  const DATABASE = "tarvell-courses";
  const FILES = "files";
  const CHANNEL = "tarvell-courses";
  // open(2)'s O_APPEND, as emscripten's FS has it.
  const O_APPEND = 0x400;

  let database = null;
  let channel = null;
  // Changes are noted only once the folder has been read from the store,
  // and never while a change another tab made is copied in.
  let noting = false;
  let pending = [];

  // The name in the course folder of an absolute or relative path; null
  // for anything outside it.
  function courseName(path) {
    if (typeof path !== "string") return null;
    const absolute = PATH.normalize(path.startsWith("/") ? path : FS.cwd() + "/" + path);
    if (!absolute.startsWith(COURSES + "/")) return null;
    const name = absolute.slice(COURSES.length + 1);
    return name !== "" && !name.includes("/") ? name : null;
  }

  function nodeName(node) {
    try {
      return courseName(FS.getPath(node));
    } catch (error) {
      return null;
    }
  }

  function note(change) {
    if (noting) pending.push(change);
  }

  // Wraps the FS calls through which every change to a file goes (the
  // system calls of the program and the page's own calls alike).
  function noteChanges() {
    const write = FS.write;
    FS.write = function (stream, buffer, offset, length, position, canOwn) {
      const name = noting ? nodeName(stream.node) : null;
      const appending = (stream.flags & O_APPEND) !== 0;
      const at = typeof position === "number" ? position : stream.position;
      const written = write.call(FS, stream, buffer, offset, length, position, canOwn);
      if (name !== null && written > 0) {
        const bytes = new Uint8Array(buffer.buffer, buffer.byteOffset + offset, written).slice();
        note(appending ? { kind: "append", name, bytes } : { kind: "write", name, at, bytes });
      }
      return written;
    };
    const truncate = FS.truncate;
    FS.truncate = function (path, length) {
      const name = noting ? (typeof path === "string" ? courseName(path) : nodeName(path)) : null;
      truncate.call(FS, path, length);
      if (name !== null) note({ kind: "truncate", name, length });
    };
    const mknod = FS.mknod;
    FS.mknod = function (path, mode, device) {
      const node = mknod.call(FS, path, mode, device);
      const name = noting && FS.isFile(mode) ? nodeName(node) : null;
      if (name !== null) note({ kind: "create", name });
      return node;
    };
    const rename = FS.rename;
    FS.rename = function (from, to) {
      const fromName = noting ? courseName(from) : null;
      const toName = noting ? courseName(to) : null;
      rename.call(FS, from, to);
      if (fromName !== null && toName !== null) note({ kind: "rename", name: fromName, to: toName });
      else if (fromName !== null) note({ kind: "remove", name: fromName });
      else if (toName !== null) note({ kind: "whole", name: toName, bytes: FS.readFile(to) });
    };
    const unlink = FS.unlink;
    FS.unlink = function (path) {
      const name = noting ? courseName(path) : null;
      unlink.call(FS, path);
      if (name !== null) note({ kind: "remove", name });
    };
  }

  // A file's bytes as the changes build them: room grows by doubling, so
  // that many small writes cost what one large one does.
  class Content {
    constructor(bytes) {
      this.bytes = bytes ? bytes.slice() : new Uint8Array(0);
      this.length = this.bytes.length;
    }
    reserve(length) {
      if (length <= this.bytes.length) return;
      const grown = new Uint8Array(Math.max(length, this.bytes.length * 2, 1024));
      grown.set(this.bytes.subarray(0, this.length));
      this.bytes = grown;
    }
    write(at, bytes) {
      this.reserve(at + bytes.length);
      // A write beyond the end leaves zeros before it, as a hole in a file.
      if (at > this.length) this.bytes.fill(0, this.length, at);
      this.bytes.set(bytes, at);
      this.length = Math.max(this.length, at + bytes.length);
    }
    truncate(length) {
      if (length > this.length) {
        this.reserve(length);
        this.bytes.fill(0, this.length, length);
      }
      this.length = length;
    }
    result() {
      return this.bytes.slice(0, this.length);
    }
  }

  // The files the changes end with: name -> Content, or null once removed.
  function applyChanges(changes, stored) {
    const files = new Map();
    stored.forEach((bytes, name) => files.set(name, bytes ? new Content(bytes) : null));
    const content = (name) => {
      let file = files.get(name);
      if (!file) {
        file = new Content(null);
        files.set(name, file);
      }
      return file;
    };
    for (const change of changes) {
      if (change.kind === "create") files.set(change.name, new Content(null));
      else if (change.kind === "write") content(change.name).write(change.at, change.bytes);
      else if (change.kind === "append") content(change.name).write(content(change.name).length, change.bytes);
      else if (change.kind === "truncate") content(change.name).truncate(change.length);
      else if (change.kind === "whole") files.set(change.name, new Content(change.bytes));
      else if (change.kind === "remove") files.set(change.name, null);
      else if (change.kind === "rename") {
        files.set(change.to, files.get(change.name) || null);
        files.set(change.name, null);
      }
    }
    return files;
  }

  function touchedNames(changes) {
    const names = new Set();
    for (const change of changes) {
      names.add(change.name);
      if (change.to !== undefined) names.add(change.to);
    }
    return names;
  }

  function storedBytes(value) {
    return value && value.bytes instanceof Uint8Array ? value.bytes : null;
  }

  // Applies the changes to the stored files in one transaction; resolves
  // to the names it wrote and those it removed.
  function storeChanges(changes) {
    return new Promise((resolve, reject) => {
      const names = [...touchedNames(changes)];
      const transaction = database.transaction(FILES, "readwrite");
      const files = transaction.objectStore(FILES);
      const stored = new Map();
      const written = [];
      const removed = [];
      let unread = names.length;
      const writeBack = () => {
        const now = Date.now();
        applyChanges(changes, stored).forEach((file, name) => {
          if (file === null) {
            if (stored.get(name) !== null) removed.push(name);
            files.delete(name);
          } else {
            files.put({ bytes: file.result(), mtime: now }, name);
            written.push(name);
          }
        });
      };
      for (const name of names) {
        const request = files.get(name);
        request.onsuccess = () => {
          stored.set(name, storedBytes(request.result));
          if (--unread === 0) writeBack();
        };
      }
      transaction.oncomplete = () => resolve({ written, removed });
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error || new Error("the storage refused the files"));
    });
  }

  function openDatabase() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(DATABASE, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(FILES);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  // A name from the store that the folder can hold as one file.
  function isFileName(name) {
    return typeof name === "string" && name !== "" && name !== "." && name !== ".." && !/[\u0000/]/.test(name);
  }

  // Reads the stored files (all of them, or those named) in one
  // transaction: [{ name, value }], value undefined for a name not stored.
  function readStored(names) {
    return new Promise((resolve, reject) => {
      const found = [];
      const transaction = database.transaction(FILES, "readonly");
      const files = transaction.objectStore(FILES);
      if (names) {
        for (const name of names) {
          const request = files.get(name);
          request.onsuccess = () => found.push({ name, value: request.result });
        }
      } else {
        const request = files.openCursor();
        request.onsuccess = () => {
          const cursor = request.result;
          if (!cursor) return;
          found.push({ name: cursor.key, value: cursor.value });
          cursor.continue();
        };
      }
      transaction.oncomplete = () => resolve(found);
      transaction.onerror = () => reject(transaction.error);
    });
  }

  // Puts stored files into the folder without noting them as changes.
  function copyIn(records) {
    const was = noting;
    noting = false;
    try {
      for (const record of records) {
        const name = record.name;
        const value = record.value;
        if (!isFileName(name)) continue;
        const path = COURSES + "/" + name;
        const bytes = storedBytes(value);
        if (bytes === null) {
          if (FS.analyzePath(path).exists) FS.unlink(path);
          continue;
        }
        FS.writeFile(path, bytes);
        const time = typeof value.mtime === "number" ? value.mtime : Date.now();
        FS.utime(path, time, time);
      }
    } finally {
      noting = was;
    }
  }

  let storing = null;
  let storeAgain = false;
  let onChanged = null;
  let onError = null;

  // Stores what is noted; the promise is kept once all of it (and what
  // was noted while it was stored) is in the store.
  function store() {
    if (storing) {
      storeAgain = true;
      return storing;
    }
    if (pending.length === 0) return Promise.resolve();
    if (!database) return Promise.reject(new Error("the browser's storage is not open"));
    const changes = pending;
    pending = [];
    storing = storeChanges(changes)
      .then((stored) => {
        if (channel) channel.postMessage(stored);
        if (onChanged) onChanged(stored);
      })
      .catch((error) => {
        // Kept to be tried again at the next wait, before what came since.
        pending = changes.concat(pending);
        if (onError) onError(error);
        throw error;
      })
      .finally(() => {
        storing = null;
      })
      .then(() => {
        if (!storeAgain) return undefined;
        storeAgain = false;
        return store();
      });
    return storing;
  }

  // Another tab stored files: they are read again, once this tab's own
  // changes are stored (those come after them, as they were made after).
  async function takeTheirs(message) {
    const names = [].concat(message.written || [], message.removed || []).filter(isFileName);
    if (names.length === 0) return;
    for (;;) {
      await store().catch(() => {});
      const records = await readStored(names);
      // A change made while they were read goes first; then read again.
      if (pending.length > 0 || storing) continue;
      copyIn(names.map((name) => records.find((record) => record.name === name) || { name, value: undefined }));
      break;
    }
    if (onChanged) onChanged(message);
  }

  return {
    COURSES,
    // Reads the stored courses into the folder; from then on, what changes
    // there is noted, and other tabs' changes come in.
    async open(callbacks) {
      onChanged = callbacks.onChanged || null;
      onError = callbacks.onError || null;
      FS.mkdir(COURSES);
      FS.chdir(COURSES);
      noteChanges();
      database = await openDatabase();
      copyIn(await readStored(null));
      noting = true;
      if (typeof BroadcastChannel === "function") {
        channel = new BroadcastChannel(CHANNEL);
        channel.onmessage = (event) => takeTheirs(event.data || {}).catch((error) => onError && onError(error));
      }
    },
    // Stores what changed; a promise kept once it is stored.
    store,
    // Whether changes wait to be stored.
    pending: () => pending.length > 0 || storing !== null,
    // A stored file's bytes (this tab's changes stored first), or null.
    async read(name) {
      await store();
      const records = await readStored([name]);
      return records.length > 0 ? storedBytes(records[0].value) : null;
    },
    // This instance no longer holds the page's folder: it hears no more.
    close() {
      if (channel) channel.close();
      channel = null;
      onChanged = null;
    },
  };
})();
