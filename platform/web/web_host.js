// The browser half of the web host (web_host.cpp), carried in each
// program's script. The page gives the program, when it creates it:
//   canvas            the 640 x 200 canvas the screen is drawn into; it
//                     takes the keys while it has the focus;
//   onTitle(text)     the program's title changed;
//   onCursor(visible, column, row)
//                     the console cursor: its 8 x 8 cell (column 0..79,
//                     row 0..24) is shown inverted, blinking, while visible;
//   onEnded(status, textUnread)
//                     the program has ended; textUnread: its last words are
//                     on the screen, still to be read;
//   onFilesStored()   the course folder changed in the browser's storage
//                     (this tab stored it, or another one did);
//   onUnsaved(unsaved)
//                     the program's document has changes not in its file
//                     (true), or no longer has (false);
//   onLeaveScreen()   the key that leaves the screen was pressed on it;
//   onScreenText(words, spoken)
//                     the screen's words changed: all of them, a row a line,
//                     and those the console wrote (questions, messages);
//   onKeyTaken(ms), onFrame(ms)
//                     a key went down, a frame was drawn (both at
//                     performance.now()), for the page's measurements.
// Course files live in /courses, kept in the browser's IndexedDB
// (course_storage.js); the picture file is built into the editor's script.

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
  // The key that leaves the screen: one that browsers leave to the page
  // and that none of the programs reads (they take no function key).
  const LEAVE_KEY = "F2";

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
    // The key that hands the focus back to the page is never the program's.
    if (event.code === LEAVE_KEY) {
      event.preventDefault();
      if (down && Module.onLeaveScreen) Module.onLeaveScreen();
      return;
    }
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

  // The mouse over the canvas as the program takes it: the screen pixel
  // under the pointer (the canvas's box is the 640 x 200 screen stretched
  // to its shape) and the buttons held (bit 0 left, 1 right, 2 middle, as
  // the browser numbers them). Presses and releases, and moves while a
  // button is held, also outside the canvas once a press began on it.
  let mouseHeld = 0;

  function onMouse(event) {
    const canvas = Module.canvas;
    const box = canvas.getBoundingClientRect();
    if (box.width <= 0 || box.height <= 0) return;
    const buttons = event.buttons & 7;
    if (event.type === "mousemove" && buttons === 0 && mouseHeld === 0) return;
    if (event.type === "mousedown" && event.target !== canvas) return;
    if (event.type !== "mousedown" && mouseHeld === 0 && buttons === 0) return;
    const x = Math.floor(((event.clientX - box.left) * WIDTH) / box.width);
    const y = Math.floor(((event.clientY - box.top) * HEIGHT) / box.height);
    mouseHeld = buttons;
    events.push({
      mouse: true,
      x: Math.min(Math.max(x, 0), WIDTH - 1),
      y: Math.min(Math.max(y, 0), HEIGHT - 1),
      buttons: buttons,
    });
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
    canvas.addEventListener("mousedown", onMouse);
    window.addEventListener("mousemove", onMouse);
    window.addEventListener("mouseup", onMouse);
  }

  // The course folder (course_storage.js), read from the browser's
  // storage before the program runs.
  const storage = Module.tarvellStorage;
  Module.preRun = [].concat(Module.preRun || [], function () {
    addRunDependency("tarvell-courses");
    storage
      .open({
        onChanged: () => {
          if (Module.onFilesStored) Module.onFilesStored();
        },
        onError: (error) => {
          // The changes stay noted, and are tried again at the next wait.
          if (Module.printErr) Module.printErr("the courses could not be kept in the browser: " + error);
        },
      })
      .catch((error) => {
        if (Module.printErr) Module.printErr("the stored courses could not be read: " + error);
      })
      .finally(() => removeRunDependency("tarvell-courses"));
  });

  function storeSoon() {
    setTimeout(() => storage.store().catch(() => {}), 0);
  }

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
      if (events.length === 0 || events[0].mouse) return -1;
      const event = events.shift();
      stringToUTF8(event.code, codeOut, codeSize);
      stringToUTF8(event.key, keyOut, keySize);
      return event.bits;
    },
    // The oldest event when it is the mouse's: its x, y and buttons into
    // the three ints at out; 0 when the oldest is a key, or there is none.
    takeMouse(out) {
      if (events.length === 0 || !events[0].mouse) return 0;
      const event = events.shift();
      HEAP32[out >> 2] = event.x;
      HEAP32[(out >> 2) + 1] = event.y;
      HEAP32[(out >> 2) + 2] = event.buttons;
      return 1;
    },
    show(pointer, x, y, width, height) {
      if (!context) return;
      // Only the lines that changed go to the canvas (a blink of the
      // cursor is 8 of them).
      const bytes = new Uint8ClampedArray(HEAPU8.buffer, pointer + y * WIDTH * 4, WIDTH * height * 4);
      context.putImageData(new ImageData(bytes, WIDTH, height), 0, y, x, 0, width, height);
      if (Module.onFrame) Module.onFrame(performance.now());
    },
    showCursor(visible, column, row) {
      if (Module.onCursor) Module.onCursor(visible, column, row);
    },
    setTitle(text) {
      if (Module.onTitle) Module.onTitle(text);
    },
    setUnsaved(unsaved) {
      if (Module.onUnsaved) Module.onUnsaved(unsaved);
    },
    // A key from the page's own keys (the touch key bar): code and key as
    // a KeyboardEvent has them, down or up, with Shift held or not.
    sendKey(code, key, down, shift) {
      onKey(
        { code, key, shiftKey: shift, repeat: false, ctrlKey: false, altKey: false, preventDefault() {} },
        down,
      );
    },
    showText(words, spoken) {
      if (Module.onScreenText) Module.onScreenText(words, spoken);
    },
    // Called at every wait: what the program changed in the folder is
    // stored once it sleeps.
    storeFiles() {
      if (storage.pending()) storeSoon();
    },
    programEnded(status, textUnread) {
      storeSoon();
      if (Module.onEnded) Module.onEnded(status, textUnread);
    },
    // For the page: stores what changed in the folder now (after it added
    // a file); the promise is kept when it is stored, and broken when it
    // cannot be.
    flush() {
      return storage.store();
    },
    // A stored course's bytes (what this tab changed stored first), or null.
    readStored(name) {
      return storage.read(name);
    },
    // This instance no longer holds the page's course folder.
    release() {
      storage.close();
    },
  };
})();
