// The page's script and the program's, as one, made small for the download
// (Debian's terser): names local to the two are shortened, dead code goes.
// Reads the script on standard input, writes it to standard output.
//   node minify_script.cjs < script.js > small.js
// `Module` is the one global the two scripts share with the page (and with
// the tests that look into the program); `catalogueWasm` is given to them by
// a script before theirs.
'use strict';
let terser;
try {
  terser = require('terser');
} catch (error) {
  process.stderr.write(`minify_script.cjs: needs Debian's node-terser (${error.message})\n`);
  process.exit(1);
}
const chunks = [];
process.stdin.on('data', chunk => chunks.push(chunk));
process.stdin.on('end', async () => {
  try {
    const result = await terser.minify(Buffer.concat(chunks).toString('utf8'), {
      toplevel: true,
      compress: { passes: 2 },
      mangle: { reserved: ['Module', 'catalogueWasm'] },
    });
    process.stdout.write(result.code);
  } catch (error) {
    process.stderr.write(`minify_script.cjs: ${error.message}\n`);
    process.exit(1);
  }
});
