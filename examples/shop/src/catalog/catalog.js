const { sortBy } = require('lodash');
const products = require('./products.json');

function findProduct(sku) {
  return products.find((p) => p.sku === sku) ?? null;
}

function cheapest(count) {
  return sortBy(products, 'price').slice(0, count);
}

module.exports = { findProduct, cheapest };
