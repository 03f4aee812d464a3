// The browser half of the web host (web_host.cpp), carried in each
// program's script. The page gives the program, when it creates it:
//   canvas            the 640 x 200 canvas the screen is drawn into; it
//                     takes the keys while it has the focus;
//   onTitle(text)     the program's title changed;
//   onEnded(status, textUnread)
//                     the program has ended; textUnread: its last words are
//                     on the screen, still to be read;
//   onFilesStored()   the course folder was written to the browser's storage;
//   onScreenText(words, spoken)
//                     the screen's words changed: all of them, a row a line,
//                     and those the console wrote (questions, messages);
//   onKeyTaken(ms), onFrame(ms)
//                     a key went down, a frame was drawn (both at
//                     performance.now()), for the page's measurements.
// Course files live in /courses, kept in the browser's IndexedDB (below);
// the picture file is built into the editor's script.

Module.tarvellHost = (function () {
  const COURSES = "/courses";
  const WIDTH = 640;
  const HEIGHT = 200;

  // The modifier bits of browser_key_event.hpp.
  const SHIFT_LEFT = 0x001;
  const SHIFT_RIGHT = 0x002;
  const CTRL = 0x004;
  const ALT = 0x008;
  const ALT_GRAPH = 0x010;
  const NUM_LOCK = 0x020;
  const CAPS_LOCK = 0x040;
  const SCROLL_LOCK = 0x080;
  const REPEAT = 0x100;
  const DOWN = 0x200;
  // Key presses beyond this many wait no longer: typematic repeats are
  // dropped, as the PC's buffer of 15 keys would drop them.
  const MAX_WAITING_PRESSES = 15;

  const events = [];
  let wakeUp = null;
  let wakeTimer = null;
  const shiftsDown = { left: false, right: false };
  let context = null;

  function wake() {
    if (wakeTimer !== null) {
      clearTimeout(wakeTimer);
      wakeTimer = null;
    }
    const resume = wakeUp;
    wakeUp = null;
    if (resume) resume();
  }

  function modifierBits(event) {
    let bits = 0;
    if (shiftsDown.left) bits |= SHIFT_LEFT;
    if (shiftsDown.right) bits |= SHIFT_RIGHT;
    // Shift held since before the canvas had the focus: the left one.
    if (event.shiftKey && !shiftsDown.left && !shiftsDown.right) bits |= SHIFT_LEFT;
    const altGraph = event.getModifierState && event.getModifierState("AltGraph");
    if (altGraph) {
      // Some systems report AltGr as Ctrl and Alt together.
      bits |= ALT_GRAPH;
    } else {
      if (event.ctrlKey) bits |= CTRL;
      if (event.altKey) bits |= ALT;
    }
    if (event.getModifierState) {
      if (event.getModifierState("NumLock")) bits |= NUM_LOCK;
      if (event.getModifierState("CapsLock")) bits |= CAPS_LOCK;
      if (event.getModifierState("ScrollLock")) bits |= SCROLL_LOCK;
    }
    if (event.repeat) bits |= REPEAT;
    return bits;
  }

  function noteShift(event, down) {
    if (event.code === "ShiftLeft") shiftsDown.left = down;
    if (event.code === "ShiftRight") shiftsDown.right = down;
  }

  function waitingPresses() {
    let count = 0;
    for (const waiting of events) if (waiting.bits & DOWN) ++count;
    return count;
  }

  function onKey(event, down) {
    noteShift(event, down);
    // Every key goes to the program and none to the page (Tab, Space, the
    // arrows, F1 and the rest); the browser keeps only the keys it never
    // gives a page, such as closing the tab.
    event.preventDefault();
    const bits = modifierBits(event) | (down ? DOWN : 0);
    if (down && event.repeat && waitingPresses() >= MAX_WAITING_PRESSES) return;
    events.push({ code: String(event.code || ""), key: String(event.key || ""), bits: bits });
    if (down && Module.onKeyTaken) Module.onKeyTaken(performance.now());
    wake();
  }

  function attach() {
    const canvas = Module.canvas;
    if (!canvas) return;
    canvas.width = WIDTH;
    canvas.height = HEIGHT;
    context = canvas.getContext("2d", { alpha: false });
    canvas.addEventListener("keydown", (event) => onKey(event, true));
    canvas.addEventListener("keyup", (event) => onKey(event, false));
    canvas.addEventListener("blur", () => {
      shiftsDown.left = false;
      shiftsDown.right = false;
    });
  }

  // The course files are kept in IndexedDB, one record for each file
  // (its bytes and time, under its name), and copied into /courses when
  // the program starts. What the program writes goes back file by file,
  // only the files that changed, and nothing is ever removed there: a
  // page open in another tab, with an older copy of the folder, stores
  // its own changes without taking away the files the other tab wrote.
  const DATABASE = "tarvell-courses";
  const FILES = "files";
  let database = null;
  // name -> the size and time of the copy kept, as last stored or read.
  const kept = new Map();

  function openDatabase() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(DATABASE, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(FILES);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  function signature(stat) {
    return stat.size + ":" + stat.mtime.getTime();
  }

  // A name from the store that the folder can hold as one file.
  function isFileName(name) {
    return typeof name === "string" && name !== "" && name !== "." && name !== ".." && !/[\u0000/]/.test(name);
  }

  async function readKeptFiles() {
    database = await openDatabase();
    const records = await new Promise((resolve, reject) => {
      const found = [];
      const request = database.transaction(FILES, "readonly").objectStore(FILES).openCursor();
      request.onsuccess = () => {
        const cursor = request.result;
        if (!cursor) {
          resolve(found);
          return;
        }
        found.push({ name: cursor.key, value: cursor.value });
        cursor.continue();
      };
      request.onerror = () => reject(request.error);
    });
    for (const record of records) {
      const name = record.name;
      const value = record.value;
      if (!isFileName(name) || !value || !(value.bytes instanceof Uint8Array)) continue;
      const path = COURSES + "/" + name;
      FS.writeFile(path, value.bytes);
      const time = typeof value.mtime === "number" ? value.mtime : Date.now();
      FS.utime(path, time, time);
      kept.set(name, signature(FS.stat(path)));
    }
  }

  // The files of the folder whose copy in the store is not theirs.
  function changedFiles() {
    const changed = [];
    for (const name of FS.readdir(COURSES)) {
      if (name === "." || name === "..") continue;
      const path = COURSES + "/" + name;
      const stat = FS.stat(path);
      if (!FS.isFile(stat.mode) || kept.get(name) === signature(stat)) continue;
      changed.push({ name: name, signature: signature(stat), mtime: stat.mtime.getTime(), bytes: FS.readFile(path) });
    }
    return changed;
  }

  function putFiles(changed) {
    return new Promise((resolve, reject) => {
      const transaction = database.transaction(FILES, "readwrite");
      const files = transaction.objectStore(FILES);
      for (const file of changed) files.put({ bytes: file.bytes, mtime: file.mtime }, file.name);
      transaction.oncomplete = () => resolve();
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error || new Error("the storage refused the files"));
    });
  }

  let storing = false;
  let storeAgain = false;
  let storeScheduled = false;
  // Those waiting for the folder to be stored (flush()).
  let whenStored = [];

  function settle(error) {
    const waiting = whenStored;
    whenStored = [];
    for (const callback of waiting) callback(error);
  }

  async function storeNow() {
    storeScheduled = false;
    if (storing) {
      storeAgain = true;
      return;
    }
    const changed = database ? changedFiles() : [];
    if (changed.length === 0) {
      settle(database ? null : new Error("the browser's storage is not open"));
      return;
    }
    storing = true;
    let failure = null;
    try {
      await putFiles(changed);
      for (const file of changed) kept.set(file.name, file.signature);
      if (Module.onFilesStored) Module.onFilesStored();
    } catch (error) {
      // The files stay in the page, and are tried again at the next wait.
      failure = error;
      if (Module.printErr) Module.printErr("the courses could not be kept in the browser: " + error);
    }
    storing = false;
    if (storeAgain) {
      storeAgain = false;
      storeNow();
    } else {
      settle(failure);
    }
  }

  // The course folder from the browser's storage, before the program runs.
  Module.preRun = [].concat(Module.preRun || [], function () {
    FS.mkdir(COURSES);
    FS.chdir(COURSES);
    addRunDependency("tarvell-courses");
    readKeptFiles()
      .catch((error) => {
        if (Module.printErr) Module.printErr("the stored courses could not be read: " + error);
      })
      .finally(() => removeRunDependency("tarvell-courses"));
  });

  attach();

  return {
    COURSES: COURSES,
    wait(timeoutMs, resume) {
      if (events.length > 0) {
        resume();
        return;
      }
      wakeUp = resume;
      if (timeoutMs >= 0) wakeTimer = setTimeout(wake, timeoutMs);
    },
    takeKey(codeOut, codeSize, keyOut, keySize) {
      const event = events.shift();
      if (!event) return -1;
      stringToUTF8(event.code, codeOut, codeSize);
      stringToUTF8(event.key, keyOut, keySize);
      return event.bits;
    },
    show(pointer, x, y, width, height) {
      if (!context) return;
      const bytes = new Uint8ClampedArray(HEAPU8.buffer, pointer, WIDTH * HEIGHT * 4);
      context.putImageData(new ImageData(bytes, WIDTH, HEIGHT), 0, 0, x, y, width, height);
      if (Module.onFrame) Module.onFrame(performance.now());
    },
    setTitle(text) {
      if (Module.onTitle) Module.onTitle(text);
    },
    showText(words, spoken) {
      if (Module.onScreenText) Module.onScreenText(words, spoken);
    },
    // Called at every wait: the folder is looked at once the program
    // sleeps, and stored when it changed.
    storeFiles() {
      if (storeScheduled) return;
      storeScheduled = true;
      setTimeout(storeNow, 0);
    },
    programEnded(status, textUnread) {
      storeNow();
      if (Module.onEnded) Module.onEnded(status, textUnread);
    },
    // For the page: stores the folder now (after it added a file); the
    // promise is kept when it is stored, and broken when it cannot be.
    flush() {
      return new Promise((resolve, reject) => {
        whenStored.push((error) => (error ? reject(error) : resolve()));
        storeNow();
      });
    },
  };
})();
